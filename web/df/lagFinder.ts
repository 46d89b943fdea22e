// Finds where one window of a stream sits inside a longer window of another: a phase-transform
// correlation at a quarter of the rate over the speech band, refined at full rate on first
// differences. The echo stage uses it for the raw-to-processed lag and for the echo delay.

import { DECIMATE, LAG_FFT, TsLagCorrelator, type LagCorrelator } from './lagCorrelator.js';
import { WasmLagCorrelator } from './wasmLagCorrelator.js';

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
  private readonly correlator: LagCorrelator;

  constructor(window = 48_000, range = 4800, kernels: WebAssembly.Module | null = null) {
    if ((window + 2 * range) / DECIMATE > LAG_FFT) throw new Error('окно поиска больше БПФ');
    this.window = window;
    this.range = range;
    this.need = window + range + 480;
    this.correlator = lagCorrelator(window, range, kernels);
  }

  /** `short` holds `window` samples, `long` holds `window + 2 range`. */
  measure(short: Float32Array | Float64Array, long: Float32Array | Float64Array): LagMeasure {
    const W = this.window;
    const M = this.range;
    if (short.length < W || long.length < W + 2 * M) return QUIET;
    const c = this.correlator;
    const usable = c.correlate(short, long);
    if (usable <= 0) return QUIET;
    const a = c.peaks;
    const lags = (2 * M) / DECIMATE;
    let best = 0;
    for (let l = 1; l <= lags; l += 1) if (a[l] > a[best]) best = l;
    let second = -Infinity;
    for (let l = 0; l <= lags; l += 1) if (Math.abs(l - best) > 2 && a[l] > second) second = a[l];
    const peak = (a[best] * LAG_FFT) / (2 * usable);
    const secondPeak = (second * LAG_FFT) / (2 * usable);

    const lo = Math.max(0, DECIMATE * best - REFINE);
    const hi = Math.min(2 * M, DECIMATE * best + REFINE);
    const values: number[] = [];
    let top = lo;
    for (let l = lo; l <= hi; l += 1) {
      values.push(c.diffCorrelation(l));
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
    const rho = c.correlation(top);
    const ratio = edge ? 0 : secondPeak > 0 ? peak / secondPeak : Infinity;
    return { quiet: false, position: top + fraction, peak, ratio, rho, edge };
  }
}

/** The compiled correlator where the module gives one; the TypeScript one otherwise. */
function lagCorrelator(window: number, range: number, kernels: WebAssembly.Module | null): LagCorrelator {
  if (kernels) {
    try {
      return new WasmLagCorrelator(kernels, window, range);
    } catch {
      // The reference does the work.
    }
  }
  return new TsLagCorrelator(window, range);
}
