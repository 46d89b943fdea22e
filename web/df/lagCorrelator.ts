// The lag search's per-sample work: a phase-transform correlation of two windows at a quarter of
// the rate over the speech band, and full-rate correlations at a given lag. This TypeScript one is
// the reference the compiled twin (wasmLagCorrelator.ts) is compared against.

import { RealFft } from './realFft.js';

export const LAG_FFT = 16384;
export const DECIMATE = 4;
export const BIN_FROM = 205;
export const BIN_TO = 6826;
export const QUIET_POWER = 1e-7;

type Samples = Float32Array | Float64Array;

export interface LagCorrelator {
  /** The last phase-transform correlation, indexed by decimated lag. */
  readonly peaks: ArrayLike<number>;
  /** Takes the windows; answers the usable bins of their correlation, 0 with none, -1 when a window is quiet. */
  correlate(short: Samples, long: Samples): number;
  /** Correlation of the windows' first differences, the long one read from `lag`. */
  diffCorrelation(lag: number): number;
  /** Normalised correlation of the windows, the long one read from `lag`. */
  correlation(lag: number): number;
}

export class TsLagCorrelator implements LagCorrelator {
  private readonly fft = new RealFft(LAG_FFT);
  private readonly a = new Float64Array(LAG_FFT);
  private readonly ar = new Float64Array(LAG_FFT / 2 + 1);
  private readonly ai = new Float64Array(LAG_FFT / 2 + 1);
  private readonly br = new Float64Array(LAG_FFT / 2 + 1);
  private readonly bi = new Float64Array(LAG_FFT / 2 + 1);
  private short: Samples = this.a;
  private long: Samples = this.a;

  constructor(
    private readonly window: number,
    private readonly range: number,
  ) {}

  get peaks(): ArrayLike<number> {
    return this.a;
  }

  correlate(short: Samples, long: Samples): number {
    const W = this.window;
    const M = this.range;
    this.short = short;
    this.long = long;
    if (meanPower(short, W) < QUIET_POWER || meanPower(long, W + 2 * M) < QUIET_POWER) return -1;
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
    if (usable > 0) this.fft.inverse(this.br, this.bi, this.a);
    return usable;
  }

  diffCorrelation(lag: number): number {
    const a = this.short;
    const b = this.long;
    let sum = 0;
    for (let i = 0; i + 1 < this.window; i += 1) sum += (a[i + 1] - a[i]) * (b[lag + i + 1] - b[lag + i]);
    return sum;
  }

  correlation(lag: number): number {
    const a = this.short;
    const b = this.long;
    let ab = 0;
    let aa = 0;
    let bb = 0;
    for (let i = 0; i < this.window; i += 1) {
      ab += a[i] * b[lag + i];
      aa += a[i] * a[i];
      bb += b[lag + i] * b[lag + i];
    }
    return aa > 0 && bb > 0 ? ab / Math.sqrt(aa * bb) : 0;
  }

  private decimate(x: Samples, length: number, re: Float64Array, im: Float64Array): void {
    this.a.fill(0);
    const n = Math.floor(length / DECIMATE);
    for (let i = 0; i < n; i += 1) {
      const j = i * DECIMATE;
      this.a[i] = x[j] + x[j + 1] + x[j + 2] + x[j + 3];
    }
    this.fft.forward(this.a, re, im);
  }
}

function meanPower(x: Samples, length: number): number {
  let sum = 0;
  for (let i = 0; i < length; i += 1) sum += x[i] * x[i];
  return sum / length;
}
