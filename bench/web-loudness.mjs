// The soundboard's loudness measurement against a plain two-stage biquad loop over the same
// samples, alternating in one run: per second of 48 kHz audio. Goal: the measurement's median at
// most 1.5 x the plain loop's.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { median, timed } from './dfBench.mjs';
import { transpiled, web } from './webModules.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 41);
const SECONDS = 10;
const RATE = 48_000;

const out = mkdtempSync(join(tmpdir(), 'quorin-bench-loudness-'));
writeFileSync(join(out, 'loudness.mjs'), transpiled(join(web, 'src/features/soundboard/loudness.ts')));
const { integratedLoudness, kWeighting } = await import(pathToFileURL(join(out, 'loudness.mjs')).href);

let seed = 1;
const samples = Float32Array.from({ length: SECONDS * RATE }, () => ((seed = (seed * 16807) % 2147483647) / 2147483647 - 0.5) * 0.4);

/** Both K-weighting stages over every sample, summing the squares: the least any measurement must do. */
function plainLoop(data, [s, p]) {
  let sx1 = 0, sx2 = 0, sy1 = 0, sy2 = 0, py1 = 0, py2 = 0, sum = 0;
  for (let i = 0; i < data.length; i++) {
    const x = data[i];
    const y = s.b0 * x + s.b1 * sx1 + s.b2 * sx2 - s.a1 * sy1 - s.a2 * sy2;
    sx2 = sx1; sx1 = x;
    const z = p.b0 * y + p.b1 * sy1 + p.b2 * sy2 - p.a1 * py1 - p.a2 * py2;
    sy2 = sy1; sy1 = y; py2 = py1; py1 = z;
    sum += z * z;
  }
  return sum;
}

const filters = kWeighting(RATE);
let sink = 0;
for (let i = 0; i < 5; i++) sink += plainLoop(samples, filters) + integratedLoudness([samples], RATE);
const measured = [];
const plain = [];
for (let round = 0; round < ROUNDS; round++) {
  measured.push(timed(() => (sink += integratedLoudness([samples], RATE))) / SECONDS);
  plain.push(timed(() => (sink += plainLoop(samples, filters))) / SECONDS);
}
const ratio = median(measured) / median(plain);
console.log(`loudness per second of 48 kHz audio: ${median(measured).toFixed(3)} ms; plain two-stage biquad loop: ${median(plain).toFixed(3)} ms; ratio ${ratio.toFixed(2)} (goal ≤ 1.5)`);
// The results are kept so that no run can be optimised away.
globalThis.loudnessSink = sink;
process.exitCode = ratio <= 1.5 ? 0 : 1;
