// The dispatch figures of a web-dispatch run against their goals, from the run's JSON report.
import { mediansOf } from './vitest-medians.mjs';

const FRAMES = 10_000;
const median = mediansOf(process.argv[2]);

const mixed = Math.round((FRAMES / median('mixed frames over 20 held channels')) * 1000);
const appends = median('feed grows to 10000');
const grown = median('feed grows to 50000');
const verdict = (met) => (met ? 'met' : 'NOT met');
console.log(`mixed frames: ${mixed.toLocaleString('en')} a second (goal: at least 100,000, ${verdict(mixed >= 100_000)})`);
console.log(`10,000 appends into one feed: ${appends.toFixed(0)} ms (goal: under 100 ms, ${verdict(appends < 100)})`);
console.log(`50,000 appends into one feed: ${grown.toFixed(0)} ms`);
