// The invite window's first paint against the forward window's over the same people, from the run's JSON report.
import { mediansOf } from './vitest-medians.mjs';

const median = mediansOf(process.argv[2]);
const invite = median('invite window: open to first paint');
const forward = median('forward window: open to first paint');
const ratio = invite / forward;
console.log(`invite window: ${invite.toFixed(2)} ms, forward window: ${forward.toFixed(2)} ms to first paint`);
console.log(`ratio ${ratio.toFixed(2)} (goal: at most 1.2, ${ratio <= 1.2 ? 'met' : 'NOT met'})`);
