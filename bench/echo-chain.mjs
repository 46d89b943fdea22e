// The microphone worker's chain with the echo stage against the RNNoise wasm alone, per
// 480-sample frame, side by side in alternating rounds of one run. The chain here is the part of
// the worker's work that is ours: echo stage (raw, far and processed streams lined up and the
// band restorer running), RNNoise, then the yield stage. It runs twice: with the compiled echo
// kernels the worker uses and with the TypeScript reference it falls back to. RNNoise alone runs
// on the chain's own sequence of frames: on one frame over and over it costs about half as much,
// which is not what it costs in a call.
import { echoKernelsWasm } from '../web/echoKernels.mjs';
import { compileDf, median, rnnoiseFrames, timed } from './dfBench.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 15);
const FRAMES = Number(process.env.FRAMES ?? 300);
const GOAL = 2.5;

const load = compileDf();
const { EchoStage } = await load('echoStage.js');
const { YieldStage } = await load('yieldStage.js');
const rn = await rnnoiseFrames();

// A near talker (noise in syllables) heard by both captures, the processed one 200 samples later,
// and far speech with its echo in the raw capture.
let seed = 1;
const random = () => ((seed = (seed * 1664525 + 1013904223) >>> 0) / 2 ** 31 - 1);
const SECONDS = 4;
const near = Float32Array.from({ length: SECONDS * 48000 }, (_, i) => 0.05 * random() * Math.max(0, Math.sin((2 * Math.PI * 3.5 * i) / 48000)));
const far = Float32Array.from({ length: SECONDS * 48000 }, (_, i) => 0.1 * random() * Math.max(0, Math.sin((2 * Math.PI * 2.7 * i) / 48000)));
const at = (x, i) => (i >= 0 ? x[i % x.length] : 0);
// The three streams, made before the timing: the first period (far echo starting late) and the
// steady one after it, each a whole number of 480-sample frames.
const PERIOD = SECONDS * 48000;
const streams = [0, PERIOD].map((from) => {
  const stream = { raw: new Float32Array(PERIOD), far: new Float32Array(PERIOD), block: new Float32Array(PERIOD) };
  for (let i = 0; i < PERIOD; i += 1) {
    const t = from + i;
    stream.raw[i] = at(near, t) + 0.5 * at(far, t - 2400);
    stream.far[i] = at(far, t);
    stream.block[i] = at(near, t - 200);
  }
  return stream;
});
const views = streams.map((s) =>
  Array.from({ length: PERIOD / 480 }, (_, f) => ({ raw: s.raw.subarray(f * 480, f * 480 + 480), far: s.far.subarray(f * 480, f * 480 + 480), block: s.block.subarray(f * 480, f * 480 + 480) })),
);
const frameOf = (k) => views[k * 480 < PERIOD ? 0 : 1][k % (PERIOD / 480)];

function chainOf(stage) {
  const yielder = new YieldStage(48000, 960);
  yielder.setFarTalking(true);
  const out = new Float32Array(EchoStage.maxOut(480));
  const flags = new Uint8Array(2);
  const suppressed = new Float32Array(480);
  let k = 0;
  const step = () => {
    const base = k * 480;
    const { raw, far: farBlock, block } = frameOf(k);
    const now = (k + 1) * 10;
    stage.pushRaw(raw, 48000, base * (1e6 / 48000), now);
    stage.pushFar(base, 480, farBlock, now);
    const n = stage.process(block, 0, now, out, flags);
    rn.process(out.subarray(0, n), suppressed);
    yielder.push(out.subarray(0, n));
    yielder.mix(suppressed);
    if (k % 25 === 24) {
      stage.lagStep();
      stage.driftStep();
    }
    k += 1;
  };
  // Until the lag is locked the stage only passes blocks through; time it once it restores.
  for (let warm = 0; warm < 1000 && (stage.report().lag === null || warm < 600); warm += 1) step();
  return {
    run: () => {
      for (let f = 0; f < FRAMES; f += 1) step();
    },
  };
}

const stages = { wasm: new EchoStage({ kernels: new WebAssembly.Module(echoKernelsWasm()) }), ts: new EchoStage() };
if (stages.wasm.filterKind !== 'wasm') throw new Error('the compiled echo filter did not instantiate');
const chains = { wasm: chainOf(stages.wasm), ts: chainOf(stages.ts) };
// The processed stream's frames in the chain's order (its steady period), and for comparison with
// earlier runs one of them over and over.
const frames = views[1].map((v) => v.block);
const suppressed = new Float32Array(480);
let next = 0;
const rnnoise = () => {
  for (let f = 0; f < FRAMES; f += 1) rn.process(frames[next++ % frames.length], suppressed);
};
// The frame the earlier bench repeated: the last of the warm-up (frame 599).
const one = frames[599 % frames.length];
const rnnoiseOne = () => {
  for (let f = 0; f < FRAMES; f += 1) rn.process(one, suppressed);
};

const rows = { wasm: [], ts: [], rnnoise: [], rnnoiseOne: [] };
for (let round = 0; round < ROUNDS + 2; round += 1) {
  const sample = { wasm: timed(chains.wasm.run), ts: timed(chains.ts.run), rnnoise: timed(rnnoise), rnnoiseOne: timed(rnnoiseOne) };
  // The first rounds warm the compilers and are not counted.
  if (round >= 2) for (const key of Object.keys(rows)) rows[key].push(sample[key]);
}
const perFrame = (ms) => ((ms / FRAMES) * 1000).toFixed(2);
const ratio = (key) => median(rows[key]) / median(rows.rnnoise);
for (const [key, label] of [['wasm', 'compiled echo kernels'], ['ts', 'TypeScript reference']]) {
  const report = stages[key].report();
  const one = median(rows[key]) / median(rows.rnnoiseOne);
  console.log(`echo stage (${label}) + RNNoise + yield stage per 480-sample frame: ${perFrame(median(rows[key]))} µs, ratio ${ratio(key).toFixed(3)} (${one.toFixed(3)} against one repeated frame; stage blocks ${report.stageBlocks}, lag ${report.lag})`);
}
console.log(`rnnoise_process_frame per frame on the chain's frames: ${perFrame(median(rows.rnnoise))} µs, on one repeated frame: ${perFrame(median(rows.rnnoiseOne))} µs (goal <= ${GOAL} x the first)`);
process.exitCode = stages.wasm.report().stageBlocks > 0 && ratio('wasm') <= GOAL ? 0 : 1;
