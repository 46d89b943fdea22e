// Finds where one window of a stream sits inside a longer window of another: a phase-transform
// correlation at a quarter of the rate over the speech band, refined at full rate on first
// differences. The echo stage uses it for the raw-to-processed lag and for the echo delay.

import { realFft, type Fft } from './wasmRealFft.js';

export const LAG_FFT = 16384;
const DECIMATE = 4;
const BIN_FROM = 205;
const BIN_TO = 6826;
const QUIET_POWER = 1e-7;
const REFINE = 8;

export interface LagMeasure {
  quiet: boolean;
  /** Position of the short window inside the long one, with its fraction. */
  position: number;
  peak: number;
  ratio: number;
  rho: number;
  edge: boolean;
}

const QUIET: LagMeasure = { quiet: true, position: 0, peak: 0, ratio: 0, rho: 0, edge: false };

export class LagFinder {
  readonly window: number;
  readonly range: number;
  /** Processed samples needed before the first search. */
  readonly need: number;
  private readonly fft: Fft;
  private readonly a = new Float64Array(LAG_FFT);
  private readonly ar = new Float64Array(LAG_FFT / 2 + 1);
  private readonly ai = new Float64Array(LAG_FFT / 2 + 1);
  private readonly br = new Float64Array(LAG_FFT / 2 + 1);
  private readonly bi = new Float64Array(LAG_FFT / 2 + 1);

  constructor(window = 48_000, range = 4800, kernels: WebAssembly.Module | null = null) {
    if ((window + 2 * range) / DECIMATE > LAG_FFT) throw new Error('окно поиска больше БПФ');
    this.window = window;
    this.range = range;
    this.need = window + range + 480;
    this.fft = realFft(LAG_FFT, kernels);
  }

  /** `short` holds `window` samples, `long` holds `window + 2 range`. */
  measure(short: Float32Array | Float64Array, long: Float32Array | Float64Array): LagMeasure {
    const W = this.window;
    const M = this.range;
    if (short.length < W || long.length < W + 2 * M) return QUIET;
    if (meanPower(short, 0, W) < QUIET_POWER || meanPower(long, 0, W + 2 * M) < QUIET_POWER) return QUIET;
    this.decimate(short, W, this.ar, this.ai);
    this.decimate(long, W + 2 * M, this.br, this.bi);
    let usable = 0;
    for (let k = 0; k <= LAG_FFT / 2; k += 1) {
      if (k < BIN_FROM || k > BIN_TO) {
        this.br[k] = 0;
        this.bi[k] = 0;
        continue;
      }
      // conj(P) x R, unit magnitude
      const re = this.ar[k] * this.br[k] + this.ai[k] * this.bi[k];
      const im = this.ar[k] * this.bi[k] - this.ai[k] * this.br[k];
      const mag = Math.hypot(re, im);
      if (mag > 0) {
        this.br[k] = re / mag;
        this.bi[k] = im / mag;
        usable += 1;
      } else {
        this.br[k] = 0;
        this.bi[k] = 0;
      }
    }
    if (usable === 0) return QUIET;
    this.fft.inverse(this.br, this.bi, this.a);
    const lags = (2 * M) / DECIMATE;
    let best = 0;
    for (let l = 1; l <= lags; l += 1) if (this.a[l] > this.a[best]) best = l;
    let second = -Infinity;
    for (let l = 0; l <= lags; l += 1) if (Math.abs(l - best) > 2 && this.a[l] > second) second = this.a[l];
    const peak = (this.a[best] * LAG_FFT) / (2 * usable);
    const secondPeak = (second * LAG_FFT) / (2 * usable);

    const lo = Math.max(0, DECIMATE * best - REFINE);
    const hi = Math.min(2 * M, DECIMATE * best + REFINE);
    const values: number[] = [];
    let top = lo;
    for (let l = lo; l <= hi; l += 1) {
      values.push(diffCorrelation(short, long, l, W));
      if (values[l - lo] > values[top - lo]) top = l;
    }
    const edge = (top === lo && lo > 0) || (top === hi && hi < 2 * M);
    let fraction = 0;
    if (top > lo && top < hi) {
      const y0 = values[top - lo - 1];
      const y1 = values[top - lo];
      const y2 = values[top - lo + 1];
      const denom = y0 - 2 * y1 + y2;
      if (denom < 0) fraction = Math.max(-0.5, Math.min(0.5, (0.5 * (y0 - y2)) / denom));
    }
    const rho = correlation(short, long, top, W);
    const ratio = edge ? 0 : secondPeak > 0 ? peak / secondPeak : Infinity;
    return { quiet: false, position: top + fraction, peak, ratio, rho, edge };
  }

  private decimate(x: Float32Array | Float64Array, length: number, re: Float64Array, im: Float64Array): void {
    this.a.fill(0);
    const n = Math.floor(length / DECIMATE);
    for (let i = 0; i < n; i += 1) {
      const j = i * DECIMATE;
      this.a[i] = x[j] + x[j + 1] + x[j + 2] + x[j + 3];
    }
    this.fft.forward(this.a, re, im);
  }
}

function meanPower(x: ArrayLike<number>, from: number, length: number): number {
  let sum = 0;
  for (let i = from; i < from + length; i += 1) sum += x[i] * x[i];
  return sum / length;
}

function diffCorrelation(a: ArrayLike<number>, b: ArrayLike<number>, lag: number, length: number): number {
  let sum = 0;
  for (let i = 0; i + 1 < length; i += 1) sum += (a[i + 1] - a[i]) * (b[lag + i + 1] - b[lag + i]);
  return sum;
}

function correlation(a: ArrayLike<number>, b: ArrayLike<number>, lag: number, length: number): number {
  let ab = 0;
  let aa = 0;
  let bb = 0;
  for (let i = 0; i < length; i += 1) {
    ab += a[i] * b[lag + i];
    aa += a[i] * a[i];
    bb += b[lag + i] * b[lag + i];
  }
  return aa > 0 && bb > 0 ? ab / Math.sqrt(aa * bb) : 0;
}
