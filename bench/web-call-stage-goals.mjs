// The call stage's re-render against the plain list of the same tiles, from the run's JSON report.
import { mediansOf } from './vitest-medians.mjs';

const median = mediansOf(process.argv[2]);
const stage = median('expanded stage: speaker change, 25 people');
const plain = median('plain list of 25 tiles: speaker change');
const ratio = stage / plain;
console.log(`expanded stage: ${stage.toFixed(3)} ms, plain list: ${plain.toFixed(3)} ms a speaker change`);
console.log(`ratio ${ratio.toFixed(2)} (goal: at most 1.5, ${ratio <= 1.5 ? 'met' : 'NOT met'})`);
