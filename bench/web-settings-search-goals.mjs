// The settings search benchmark's figures against its goal, from the run's JSON report.
import { mediansOf } from './vitest-medians.mjs';

const median = mediansOf(process.argv[2]);

const [search, filter] = [median('settings search'), median('includes filter')];
const ratio = search / filter;
console.log(`every keystroke of six queries over the user index: search ${search.toFixed(3)} ms, includes filter ${filter.toFixed(3)} ms`);
console.log(`ratio ${ratio.toFixed(1)} (goal: at most 30, ${ratio <= 30 ? 'met' : 'NOT met'})`);
