// The dispatch figures of a web-dispatch run against their goals, from the run's JSON report.
import { readFileSync } from 'node:fs';
import { mediansOf } from './vitest-medians.mjs';

const FRAMES = 10_000;
const median = mediansOf(process.argv[2]);

const floor = median('the floor: JSON.parse and the schema check of the same frames');
const dispatch = median('mixed frames over 20 held channels');
const mixed = Math.round((FRAMES / median('mixed frames over 20 held channels')) * 1000);
const appends = median('feed grows to 10000');
const grown = median('feed grows to 50000');
const verdict = (met) => (met ? 'met' : 'NOT met');
// Goals are ratios of figures measured in the same run; the machine's own speed is only shown.
console.log(`mixed frames: ${mixed.toLocaleString('en')} a second`);
console.log(`10,000 appends into one feed: ${appends.toFixed(0)} ms`);
console.log(`50,000 appends into one feed: ${grown.toFixed(0)} ms, ${(grown / appends).toFixed(2)}× 10,000 (goal: at most 5.5×, ${verdict(grown / appends <= 5.5)})`);
console.log(`dispatch ${dispatch.toFixed(1)} ms, the floor ${floor.toFixed(1)} ms, in separate runs: ${(dispatch / floor).toFixed(2)}×`);
// The goal is judged on pairs measured back to back, each pair's own ratio, the median of them.
const pairs = JSON.parse(readFileSync(process.argv[2].replace(/\.json$/, '-pairs.json'), 'utf8'));
const ratios = pairs.map((pair) => pair.dispatch / pair.floor).sort((a, b) => a - b);
const ratio = ratios[Math.floor(ratios.length / 2)];
console.log(`dispatch against the floor, ${ratios.length} back-to-back pairs: median ${ratio.toFixed(2)}× (goal: at most 2×, ${verdict(ratio <= 2)})`);
