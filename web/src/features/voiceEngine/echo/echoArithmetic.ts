// The arithmetic of the echo-path measurement: the noise burst that is played, the decimation to
// 8 kHz, the normalised cross-correlation of burst and recording, and the verdict of several runs.
import type { EchoVerdict } from './echoStore';

export interface Correlation {
  ncc: number;
  lag: number;
  background: number;
  prominence: number;
}

export interface BurstMeasure {
  ncc: number;
  prominence: number;
  roomRms: number;
}

const FADE_S = 0.012;

/** Band-limited noise of about 800 to 3000 Hz, faded in and out, at the given peak. */
export function burst(rate: number, lengthMs = 250, peak = 0.06, seed = 1): Float32Array {
  const n = Math.max(0, Math.round((rate * lengthMs) / 1000));
  const out = new Float32Array(n);
  let x = (Math.imul(seed >>> 0, 2654435761 | 0) + 1) >>> 0;
  const high = Math.exp((-2 * Math.PI * 3000) / rate);
  const low = Math.exp((-2 * Math.PI * 800) / rate);
  let a = 0;
  let b = 0;
  for (let i = 0; i < n; i += 1) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    const white = (x / 2 ** 32) * 2 - 1;
    a = (1 - high) * white + high * a;
    b = (1 - low) * white + low * b;
    out[i] = a - b;
  }
  const fade = Math.min(Math.round(rate * FADE_S), n >> 1);
  for (let i = 0; i < fade; i += 1) {
    const w = 0.5 - 0.5 * Math.cos((Math.PI * i) / fade);
    out[i] *= w;
    out[n - 1 - i] *= w;
  }
  let top = 0;
  for (const v of out) top = Math.max(top, Math.abs(v));
  if (top > 0) for (let i = 0; i < n; i += 1) out[i] *= peak / top;
  return out;
}

export function decimateTo8k(signal: Float32Array, rate: number): Float32Array {
  const factor = Math.round(rate / 8000);
  if (rate <= 8000 || factor <= 1) return signal.slice();
  const out = new Float32Array(Math.floor(signal.length / factor));
  for (let i = 0; i < out.length; i += 1) {
    let sum = 0;
    for (let k = 0; k < factor; k += 1) sum += signal[i * factor + k];
    out[i] = sum / factor;
  }
  return out;
}

const NOTHING: Correlation = { ncc: 0, lag: 0, background: 0, prominence: 0 };

export function correlate(probe: Float32Array, recording: Float32Array, maxLag: number): Correlation {
  let probeEnergy = 0;
  for (const v of probe) probeEnergy += v * v;
  const lags = Math.min(maxLag, recording.length - probe.length);
  if (probe.length === 0 || probeEnergy === 0 || lags < 0) return NOTHING;
  const probeNorm = Math.sqrt(probeEnergy);
  const values: number[] = [];
  let best = 0;
  let bestLag = 0;
  let windowEnergy = 0;
  for (let i = 0; i < probe.length; i += 1) windowEnergy += recording[i] ** 2;
  for (let lag = 0; lag <= lags; lag += 1) {
    if (lag > 0) windowEnergy += recording[lag + probe.length - 1] ** 2 - recording[lag - 1] ** 2;
    let dot = 0;
    for (let i = 0; i < probe.length; i += 1) dot += probe[i] * recording[lag + i];
    const ncc = windowEnergy > 1e-20 ? Math.abs(dot) / (probeNorm * Math.sqrt(windowEnergy)) : 0;
    values.push(ncc);
    if (ncc > best) {
      best = ncc;
      bestLag = lag;
    }
  }
  const background = median(values);
  const prominence = background <= 1e-6 ? (best > 0 ? Infinity : 0) : best / background;
  return { ncc: best, lag: bestLag, background, prominence };
}

export function verdictOf(measures: BurstMeasure[]): EchoVerdict {
  if (measures.length === 0) return 'uncertain';
  const ncc = median(measures.map((m) => m.ncc));
  const prominence = median(measures.map((m) => m.prominence));
  const roomRms = median(measures.map((m) => m.roomRms));
  if (prominence >= 8 && ncc > 0.1) return 'echo';
  if (roomRms > 0.03) return 'uncertain';
  if (prominence <= 6 && ncc <= 0.1) return 'clean';
  return 'uncertain';
}

function median(values: number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}
