// The microphone cores against their baselines, side by side in alternating rounds of one run.
import { compileDf, median, rnnoiseFrames, timed } from './dfBench.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 15);
const FRAMES = Number(process.env.FRAMES ?? 400);
const RN_FRAMES = Number(process.env.RN_FRAMES ?? FRAMES);

const load = compileDf();
const { NoiseGateCore } = await load('noiseGateCore.js');
const { OutputLimiterCore } = await load('limiterCore.js');
const { installWorkletScope, quantum } = await load('testing/workletHost.js');
const registered = installWorkletScope(48_000);
await load('gate-worklet.js');
await load('limiter-worklet.js');
const Gate = registered.get('quoval-noise-gate');
const Limiter = registered.get('quoval-output-limiter');
const rn = await rnnoiseFrames();

// Speech-like input: a vowel over a quiet room, in 16-bit scale for RNNoise.
const frame = Float32Array.from({ length: 480 }, (_, i) => 0.1 * Math.sin((2 * Math.PI * 150 * i) / 48000) + 0.03 * Math.sin((2 * Math.PI * 1350 * i) / 48000) + 0.001 * Math.sin(i * 12.9898));

const gate = new NoiseGateCore(48000, { openThreshold: -45, agc: { initialGainDb: 0 } });
const limiter = new OutputLimiterCore();
const work = new Float32Array(480);
const cores480 = () => {
  for (let f = 0; f < FRAMES; f += 1) {
    gate.process(frame, work);
    limiter.process(work);
  }
};
const rnnoise = () => {
  for (let f = 0; f < RN_FRAMES; f += 1) rn.process(frame);
};

// Per 10 ms of 128-sample quanta: the worklet processors against the same cores called directly.
const QUANTA = Math.round((FRAMES * 480) / 128);
const block = frame.subarray(0, 128);
const gateNode = new Gate({ processorOptions: { openThreshold: -45, agc: { initialGainDb: 0 } } });
const limiterNode = new Limiter();
const directGate = new NoiseGateCore(48000, { openThreshold: -45, agc: { initialGainDb: 0 } });
const directLimiter = new OutputLimiterCore();
const hosted = () => {
  for (let q = 0; q < QUANTA; q += 1) quantum(limiterNode, quantum(gateNode, block));
};
const direct = () => {
  for (let q = 0; q < QUANTA; q += 1) {
    const gated = new Float32Array(128);
    directGate.process(block, gated);
    const limited = new Float32Array(128);
    limited.set(gated);
    directLimiter.process(limited);
  }
};

const rows = { cores480: [], rnnoise: [], hosted: [], direct: [] };
for (let round = 0; round < ROUNDS + 2; round += 1) {
  const sample = { cores480: timed(cores480), rnnoise: timed(rnnoise), hosted: timed(hosted), direct: timed(direct) };
  // The first rounds warm the compilers and are not counted.
  if (round >= 2) for (const key of Object.keys(rows)) rows[key].push(sample[key]);
}
const perFrame = (ms, frames = FRAMES) => ((ms / frames) * 1000).toFixed(2);
const coresRatio = median(rows.cores480) / FRAMES / (median(rows.rnnoise) / RN_FRAMES);
const hostRatio = median(rows.hosted) / median(rows.direct);
console.log(`gate + own gain + limiter per 480-sample frame: ${perFrame(median(rows.cores480))} µs`);
console.log(`rnnoise_process_frame per frame:               ${perFrame(median(rows.rnnoise), RN_FRAMES)} µs`);
console.log(`ratio ${coresRatio.toFixed(3)} (goal <= 0.25)`);
console.log(`worklet-hosted cores per 10 ms: ${perFrame(median(rows.hosted))} µs, direct: ${perFrame(median(rows.direct))} µs`);
console.log(`ratio ${hostRatio.toFixed(3)} (goal <= 1.2)`);
process.exitCode = coresRatio <= 0.25 && hostRatio <= 1.2 ? 0 : 1;
