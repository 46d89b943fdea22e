// The dispatch figures of a web-dispatch run against their goals, from the run's JSON report. Goals
// are judged on whole runs: every sample of a benchmark counts (its mean), never a chosen pair or
// the middle of a sorted list.
import { readFileSync } from 'node:fs';
import { meansOf, mediansOf } from './vitest-medians.mjs';

const FRAMES = 10_000;
const DISPATCH_GOAL = 1.5;
const APPENDS_GOAL = 5.5;
const mean = meansOf(process.argv[2]);
const median = mediansOf(process.argv[2]);
const verdict = (met) => (met ? 'met' : 'NOT met');

const floor = mean('the floor: JSON.parse and the schema check of the same frames');
const dispatch = mean('mixed frames over 20 held channels');
const appends = mean('feed grows to 10000');
const grown = mean('feed grows to 50000');
// The machine's own speed is only shown; the goals are ratios of figures measured in the same run.
console.log(`mixed frames: ${Math.round((FRAMES / median('mixed frames over 20 held channels')) * 1000).toLocaleString('en')} a second (median run)`);
console.log(`10,000 appends into one feed: ${appends.toFixed(0)} ms a run`);
const growth = grown / appends;
console.log(`50,000 appends into one feed: ${grown.toFixed(0)} ms a run, ${growth.toFixed(2)}× 10,000 (goal: at most ${APPENDS_GOAL}×, ${verdict(growth <= APPENDS_GOAL)})`);
const apart = dispatch / floor;
console.log(`dispatch ${dispatch.toFixed(1)} ms, the floor ${floor.toFixed(1)} ms a run, each run whole: ${apart.toFixed(2)}× (goal: at most ${DISPATCH_GOAL}×, ${verdict(apart <= DISPATCH_GOAL)})`);
// The same two, taken in turns so that both meet the same load: the sum over every pair.
const pairs = JSON.parse(readFileSync(process.argv[2].replace(/\.json$/, '-pairs.json'), 'utf8'));
const sum = (key) => pairs.reduce((total, pair) => total + pair[key], 0);
const together = sum('dispatch') / sum('floor');
console.log(`dispatch against the floor, ${pairs.length} runs of each in turns, all summed: ${together.toFixed(2)}× (goal: at most ${DISPATCH_GOAL}×, ${verdict(together <= DISPATCH_GOAL)})`);
