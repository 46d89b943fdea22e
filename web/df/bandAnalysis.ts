// The restorer's per-bin work: its echo filter, the histories of the last two blocks, and per
// band the uncertainty share, the powers of the five analysis spectra, the noise floors and the
// explained shares. This TypeScript one is the reference the compiled twin (wasmBandAnalysis.ts)
// is compared against.

import { ECHO_BLOCK, KalmanEchoFilter, type EchoFilterSettings } from './kalmanEchoFilter.js';
import { RealFft } from './realFft.js';
import type { EchoFilter } from './wasmEchoFilter.js';

const B = ECHO_BLOCK;
const N = 2 * B;
const BINS = B + 1;
export const FLOOR_RING = 151;

type Figures = Float32Array | Float64Array;

/** What the restorer reads per band and asks per block, from either analysis. */
export interface BandAnalysis {
  readonly filter: EchoFilter;
  /** Uncertainty share of the last block, 0..1. */
  readonly q: Figures;
  /** Powers of the last analysis: raw, echo estimate, own error, browser output, background error. */
  readonly Pd: Figures;
  readonly Py: Figures;
  readonly Pe: Figures;
  readonly Pa: Figures;
  readonly Pb: Figures;
  /** Floors of raw and browser output: twice the least smoothed power of the last 151 analyses. */
  readonly Nf: Figures;
  readonly Na: Figures;
  readonly expl: Figures;
  readonly explFast: Figures;
  clearHistories(): void;
  /** Filters raw against far, takes the block's uncertainty shares and advances the histories. */
  block(raw: ArrayLike<number>, browser: ArrayLike<number>, far: ArrayLike<number>): void;
  /** Analyses the last two blocks; answers the mean far power over them. */
  analyse(fastAlpha: number): number;
}

export const sqrtHann = (n: number) => Float64Array.from({ length: n }, (_, i) => Math.sqrt(0.5 - 0.5 * Math.cos((2 * Math.PI * i) / n)));

/** Band of every analysis bin (50 Hz apart at 48 kHz), lowest band kept first; -1 for no band. */
export function bandLayout(): { ofBin: Int32Array; ofSynBin: Int32Array; count: number } {
  const edges = Array.from({ length: 33 }, (_, t) => 50 * (23950 / 50) ** (t / 32));
  const raw = (hz: number) => {
    let band = -1;
    for (let t = 0; t < 32; t += 1) if (hz >= edges[t]) band = t;
    return band;
  };
  const rate = 48_000;
  const used = new Map<number, number>();
  const ofBin = new Int32Array(BINS);
  for (let b = 0; b < BINS; b += 1) {
    const band = raw((b * rate) / N);
    if (band >= 0 && !used.has(band)) used.set(band, used.size);
    ofBin[b] = band >= 0 ? (used.get(band) as number) : -1;
  }
  const ofSynBin = new Int32Array(B / 2 + 1);
  for (let b = 0; b < ofSynBin.length; b += 1) {
    const band = raw((b * rate) / B);
    ofSynBin[b] = band >= 0 && used.has(band) ? (used.get(band) as number) : -1;
  }
  return { ofBin, ofSynBin, count: used.size };
}

const finite = (v: number) => (Number.isFinite(v) ? v : 0);

export class TsBandAnalysis implements BandAnalysis {
  readonly filter: EchoFilter;
  readonly q: Float64Array;
  readonly Pd: Float64Array;
  readonly Py: Float64Array;
  readonly Pe: Float64Array;
  readonly Pa: Float64Array;
  readonly Pb: Float64Array;
  readonly Nf: Float64Array;
  readonly Na: Float64Array;
  readonly expl: Float64Array;
  readonly explFast: Float64Array;
  private readonly bands: number;
  private readonly ofBin: Int32Array;
  private readonly fft = new RealFft(N);
  private readonly anaWin = sqrtHann(N);
  private readonly smoothRaw: Float64Array;
  private readonly smoothBrowser: Float64Array;
  private readonly rawRing: Float64Array[];
  private readonly browserRing: Float64Array[];
  private floorPos = 0;
  private floorCount = 0;
  private readonly histY = new Float64Array(N);
  private readonly histEb = new Float64Array(N);
  private readonly histBrowser = new Float64Array(N);
  private readonly histRaw = new Float64Array(N);
  private readonly histFar = new Float64Array(N);
  // Per bin cross-spectra (slow and fast) and the smoothed powers they are measured against.
  private readonly cr = new Float64Array(BINS);
  private readonly ci = new Float64Array(BINS);
  private readonly crFast = new Float64Array(BINS);
  private readonly ciFast = new Float64Array(BINS);
  private readonly syy = new Float64Array(BINS);
  private readonly see = new Float64Array(BINS);
  private readonly syyFast = new Float64Array(BINS);
  private readonly seeFast = new Float64Array(BINS);
  // Scratch.
  private readonly time = new Float64Array(N);
  private readonly re = new Float64Array(BINS);
  private readonly im = new Float64Array(BINS);
  private readonly rawRe = new Float64Array(BINS);
  private readonly rawIm = new Float64Array(BINS);
  private readonly yRe = new Float64Array(BINS);
  private readonly yIm = new Float64Array(BINS);
  private readonly num: Float64Array;
  private readonly den: Float64Array;
  private readonly numFast: Float64Array;
  private readonly denFast: Float64Array;

  constructor(settings: EchoFilterSettings, ofBin: Int32Array, bands: number) {
    this.filter = new KalmanEchoFilter(settings);
    this.ofBin = ofBin;
    this.bands = bands;
    const perBand = () => new Float64Array(bands);
    [this.q, this.Pd, this.Py, this.Pe, this.Pa, this.Pb, this.Nf, this.Na, this.expl, this.explFast] = Array.from({ length: 10 }, perBand);
    [this.smoothRaw, this.smoothBrowser, this.num, this.den, this.numFast, this.denFast] = Array.from({ length: 6 }, perBand);
    this.rawRing = Array.from({ length: bands }, () => new Float64Array(FLOOR_RING));
    this.browserRing = Array.from({ length: bands }, () => new Float64Array(FLOOR_RING));
  }

  clearHistories(): void {
    for (const h of [this.histY, this.histEb, this.histBrowser, this.histRaw, this.histFar]) h.fill(0);
  }

  block(raw: ArrayLike<number>, browser: ArrayLike<number>, far: ArrayLike<number>): void {
    this.filter.process(raw, far);
    this.num.fill(0);
    this.den.fill(0);
    for (let b = 0; b < BINS; b += 1) {
      const band = this.ofBin[b];
      if (band < 0) continue;
      this.num[band] += this.filter.predictedResidual[b];
      this.den[band] += this.filter.errorPower[b];
    }
    for (let k = 0; k < this.bands; k += 1) {
      const q = this.den[k] > 0 ? this.num[k] / this.den[k] : 0;
      this.q[k] = Math.min(1, Math.max(0, q));
    }
    advance(this.histY, this.filter.y);
    advance(this.histEb, this.filter.eb);
    advance(this.histBrowser, browser);
    advance(this.histRaw, raw);
    advance(this.histFar, far);
  }

  analyse(fastAlpha: number): number {
    this.spectrum(this.histRaw, this.rawRe, this.rawIm);
    this.spectrum(this.histY, this.yRe, this.yIm);
    this.bandPower(this.rawRe, this.rawIm, this.Pd);
    this.bandPower(this.yRe, this.yIm, this.Py);
    for (let b = 0; b < BINS; b += 1) {
      this.re[b] = this.rawRe[b] - this.yRe[b];
      this.im[b] = this.rawIm[b] - this.yIm[b];
    }
    this.bandPower(this.re, this.im, this.Pe);
    this.crossSpectra(fastAlpha);
    this.spectrum(this.histBrowser, this.re, this.im);
    this.bandPower(this.re, this.im, this.Pa);
    this.spectrum(this.histEb, this.re, this.im);
    this.bandPower(this.re, this.im, this.Pb);
    this.floors();
    this.explainedShares();
    let farPower = 0;
    for (let i = 0; i < N; i += 1) farPower += this.histFar[i] * this.histFar[i];
    return farPower / N;
  }

  private spectrum(history: Float64Array, re: Float64Array, im: Float64Array): void {
    for (let i = 0; i < N; i += 1) this.time[i] = history[i] * this.anaWin[i];
    this.fft.forward(this.time, re, im);
  }

  private bandPower(re: Float64Array, im: Float64Array, into: Float64Array): void {
    into.fill(0);
    for (let b = 0; b < BINS; b += 1) {
      const band = this.ofBin[b];
      if (band >= 0) into[band] += re[b] * re[b] + im[b] * im[b];
    }
  }

  private crossSpectra(fast: number): void {
    for (let b = 0; b < BINS; b += 1) {
      // own error times conj(echo estimate)
      const er = this.re[b];
      const ei = this.im[b];
      const yr = this.yRe[b];
      const yi = this.yIm[b];
      const xr = er * yr + ei * yi;
      const xi = ei * yr - er * yi;
      const yy = yr * yr + yi * yi;
      const ee = er * er + ei * ei;
      this.cr[b] = 0.9 * this.cr[b] + 0.1 * xr;
      this.ci[b] = 0.9 * this.ci[b] + 0.1 * xi;
      this.syy[b] = 0.9 * this.syy[b] + 0.1 * yy;
      this.see[b] = 0.9 * this.see[b] + 0.1 * ee;
      this.crFast[b] = fast * this.crFast[b] + (1 - fast) * xr;
      this.ciFast[b] = fast * this.ciFast[b] + (1 - fast) * xi;
      this.syyFast[b] = fast * this.syyFast[b] + (1 - fast) * yy;
      this.seeFast[b] = fast * this.seeFast[b] + (1 - fast) * ee;
    }
  }

  private floors(): void {
    for (let k = 0; k < this.bands; k += 1) {
      this.smoothRaw[k] = 0.8 * this.smoothRaw[k] + 0.2 * this.Pd[k];
      this.smoothBrowser[k] = 0.8 * this.smoothBrowser[k] + 0.2 * this.Pa[k];
      this.rawRing[k][this.floorPos] = this.smoothRaw[k];
      this.browserRing[k][this.floorPos] = this.smoothBrowser[k];
    }
    this.floorPos = (this.floorPos + 1) % FLOOR_RING;
    this.floorCount = Math.min(FLOOR_RING, this.floorCount + 1);
    for (let k = 0; k < this.bands; k += 1) {
      let minRaw = Infinity;
      let minBrowser = Infinity;
      for (let i = 0; i < this.floorCount; i += 1) {
        minRaw = Math.min(minRaw, this.rawRing[k][i]);
        minBrowser = Math.min(minBrowser, this.browserRing[k][i]);
      }
      this.Nf[k] = 2 * minRaw;
      this.Na[k] = 2 * minBrowser;
    }
  }

  private explainedShares(): void {
    const { num, den, numFast, denFast } = this;
    for (const sums of [num, den, numFast, denFast]) sums.fill(0);
    for (let b = 0; b < BINS; b += 1) {
      const k = this.ofBin[b];
      if (k < 0) continue;
      if (this.syy[b] > 0) num[k] += (this.cr[b] ** 2 + this.ci[b] ** 2) / this.syy[b];
      den[k] += this.see[b];
      if (this.syyFast[b] > 0) numFast[k] += (this.crFast[b] ** 2 + this.ciFast[b] ** 2) / this.syyFast[b];
      denFast[k] += this.seeFast[b];
    }
    for (let k = 0; k < this.bands; k += 1) {
      this.expl[k] = den[k] > 0 ? num[k] / den[k] : 0;
      this.explFast[k] = denFast[k] > 0 ? numFast[k] / denFast[k] : 0;
    }
  }
}

function advance(history: Float64Array, block: ArrayLike<number>): void {
  history.copyWithin(0, B);
  for (let i = 0; i < B; i += 1) history[B + i] = finite(block[i]);
}
