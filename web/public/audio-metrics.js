// The measurements the audio benches print: levels, a 1 ms envelope, alignment of two envelopes,
// word finding and band energy.
import { RealFft } from './df/realFft.js';
import { SR } from './speech-signal.js';

const BLOCK = SR / 1000;

export const db = (x) => 20 * Math.log10(Math.max(x, 1e-9));

/** One decimal, and never a signed zero. */
export function fixed(x) {
  const rounded = Math.round(x * 10) / 10;
  return (rounded === 0 ? 0 : rounded).toFixed(1);
}

export function envelope(x) {
  const points = Math.floor(x.length / BLOCK);
  const env = new Float32Array(points);
  for (let p = 0; p < points; p++) {
    let sum = 0;
    for (let i = p * BLOCK; i < (p + 1) * BLOCK; i++) sum += x[i] * x[i];
    env[p] = Math.sqrt(sum / BLOCK);
  }
  return env;
}

export function smooth(env, ms) {
  const trailing = new Float32Array(env.length);
  let sum = 0;
  for (let i = 0; i < env.length; i++) {
    sum += env[i];
    if (i >= ms) sum -= env[i - ms];
    trailing[i] = sum / Math.min(i + 1, ms);
  }
  const centred = new Float32Array(env.length);
  for (let i = 0; i < env.length; i++) centred[i] = trailing[Math.min(env.length - 1, i + Math.floor(ms / 2))];
  return centred;
}

function scoreAt(ea, eb, lag, window, step) {
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < window; i += step) {
    const j = i + lag;
    if (j < 0 || j >= eb.length) continue;
    ab += ea[i] * eb[j];
    aa += ea[i] * ea[i];
    bb += eb[j] * eb[j];
  }
  return ab / Math.sqrt(aa * bb + 1e-12);
}

export function alignment(ea, eb, maxLagMs = 6000) {
  const window = Math.min(ea.length, eb.length) - 1200;
  let best = { lag: 0, score: -Infinity };
  for (let lag = -maxLagMs; lag <= maxLagMs; lag++) {
    const score = scoreAt(ea, eb, lag, window, 3);
    if (score > best.score) best = { lag, score };
  }
  return best;
}

export const correlationAt = (ea, eb, lag) => scoreAt(ea, eb, lag, ea.length, 1);

export function bestNear(ea, eb, centre, radius = 150) {
  let best = { lag: centre, score: -Infinity };
  for (let lag = centre - radius; lag <= centre + radius; lag++) {
    const score = correlationAt(ea, eb, lag);
    if (score > best.score) best = { lag, score };
  }
  return best;
}

export function findWords(rawEnv, minMs = 150) {
  const env = smooth(rawEnv, 30);
  const sorted = Float32Array.from(env).sort();
  const floor = sorted[Math.floor(0.2 * sorted.length)] ?? 0;
  const peak = sorted[Math.floor(0.99 * sorted.length)] ?? 0;
  const thr = floor + 0.06 * (peak - floor);
  const words = [];
  let from = -1;
  for (let i = 0; i <= env.length; i++) {
    const above = i < env.length && env[i] > thr;
    if (above && from < 0) from = i;
    if (!above && from >= 0) {
      if (i - from > minMs) words.push({ from, to: i });
      from = -1;
    }
  }
  return { words, thr, floor };
}

export function rms(x, from, to) {
  const a = Math.max(0, from);
  const b = Math.min(x.length, to);
  if (b <= a) return 0;
  let sum = 0;
  for (let i = a; i < b; i++) sum += x[i] * x[i];
  return Math.sqrt(sum / (b - a));
}

export function bandEnergy(x, from, to, loHz, hiHz) {
  const N = 1024;
  const end = Math.min(x.length, to);
  const lo = Math.round((loHz * N) / SR);
  const hi = Math.min(N / 2 - 1, Math.round((hiHz * N) / SR));
  const transform = new RealFft(N);
  const frame = new Float64Array(N);
  const re = new Float64Array(N / 2 + 1);
  const im = new Float64Array(N / 2 + 1);
  let total = 0;
  let frames = 0;
  for (let start = Math.max(0, from); start + N <= end; start += N / 2) {
    for (let i = 0; i < N; i++) frame[i] = x[start + i] * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (N - 1)));
    transform.forward(frame, re, im);
    for (let k = lo; k <= hi; k++) total += re[k] * re[k] + im[k] * im[k];
    frames++;
  }
  return frames > 0 ? Math.sqrt(total / frames) : 0;
}

export function gapsBetween(words, margin = 60) {
  const gaps = [];
  for (let i = 0; i + 1 < words.length; i++) {
    const from = words[i].to + margin;
    const to = words[i + 1].from - margin;
    if (to > from) gaps.push({ from, to });
  }
  return gaps;
}
