// The permission benchmark's figures against its goal, from the run's JSON report.
import { mediansOf } from './vitest-medians.mjs';

const median = mediansOf(process.argv[2]);

const [pairs, fold] = [median('word pairs'), median('BigInt fold')];
const ratio = pairs / fold;
console.log(`effective masks of 5,000 members: word pairs ${pairs.toFixed(2)} ms, BigInt fold ${fold.toFixed(2)} ms`);
console.log(`ratio ${ratio.toFixed(2)} (goal: at most 1.0, ${ratio <= 1 ? 'met' : 'NOT met'})`);
