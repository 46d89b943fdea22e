// The microphone worker's chain per 480-sample frame against the pinned RNNoise build alone on the
// same frames, side by side in alternating rounds of one run.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const web = resolve(import.meta.dirname, '../web');
const { build } = await import(pathToFileURL(createRequire(join(web, 'package.json')).resolve('vite')).href);
const ROUNDS = Number(process.env.ROUNDS ?? 15);
const FRAMES = Number(process.env.FRAMES ?? 400);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The chain is TypeScript: bundle it with its engine into one plain module.
const out = mkdtempSync(join(tmpdir(), 'quorin-bench-chain-'));
const box = join(web, 'src/features/voiceEngine/processing/box');
await build({
  configFile: false,
  logLevel: 'silent',
  build: { outDir: out, minify: false, target: 'node20', lib: { entry: { chain: join(box, 'boxChain.ts'), engine: join(box, 'rnnoiseEngine.ts') }, formats: ['es'] } },
});
const { MicChain } = await import(pathToFileURL(join(out, 'chain.mjs')).href);
const { createRnnoiseEngine } = await import(pathToFileURL(join(out, 'engine.mjs')).href);

const wasm = readFileSync(join(web, 'node_modules/@sapphi-red/web-noise-suppressor/dist/rnnoise.wasm'));
// Speech-like input: a vowel over a quiet room.
const frame = Float32Array.from({ length: 480 }, (_, i) => 0.1 * Math.sin((2 * Math.PI * 150 * i) / 48000) + 0.03 * Math.sin((2 * Math.PI * 1350 * i) / 48000) + 0.001 * Math.sin(i * 12.9898));
const chain = MicChain.create({ engine: await createRnnoiseEngine(wasm), engineBorrowed: false, gate: { openThreshold: -45, agc: { initialGainDb: 0 } }, boost: 1.5 });
const alone = await createRnnoiseEngine(wasm);
const timed = (run) => {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / 1e6;
};
const runChain = () => {
  for (let f = 0; f < FRAMES; f += 1) chain.process(frame);
};
const runAlone = () => {
  for (let f = 0; f < FRAMES; f += 1) alone.process(frame);
};

const rows = { chain: [], alone: [] };
for (let round = 0; round < ROUNDS + 2; round += 1) {
  const sample = { chain: timed(runChain), alone: timed(runAlone) };
  // The first rounds warm the compilers and are not counted.
  if (round >= 2) for (const key of Object.keys(rows)) rows[key].push(sample[key]);
}
const perFrame = (ms) => ((ms / FRAMES) * 1000).toFixed(2);
const ratio = median(rows.chain) / median(rows.alone);
console.log(`worker chain per 480-sample frame: ${perFrame(median(rows.chain))} µs`);
console.log(`RNNoise alone per frame:           ${perFrame(median(rows.alone))} µs`);
console.log(`ratio ${ratio.toFixed(3)} (goal <= 2.5)`);
rmSync(out, { recursive: true, force: true });
process.exitCode = ratio <= 2.5 ? 0 : 1;
