// Gives back the near talker's words the browser's echo canceller swallowed: runs its own echo
// filter on the raw microphone, finds the bands where near speech is present during far talk but
// missing from the browser's output, and there replaces the browser's output with its own
// echo-cancelled signal at the browser path's level. Everything else passes unchanged through a
// 50 % overlap-add resynthesis (240 samples of latency).

import { ECHO_BLOCK, KalmanEchoFilter, type EchoFilterSettings } from './kalmanEchoFilter.js';
import { WasmEchoFilter, type EchoFilter } from './wasmEchoFilter.js';
import { realFft, type Fft } from './wasmRealFft.js';

export const RESTORER_LATENCY = 240;
const B = ECHO_BLOCK;
const N = 2 * B;
const BINS = B + 1;
const SYN_BINS = B / 2 + 1;
const HALF = B / 2;
const WARM_BLOCKS = 26;
const FLOOR_RING = 151;
const LEAK_HISTORY = 256;
const LEAK_AGE = 200;
const LEAK_RECENT = 30;
const ERLE_RING = 32;
const FOREIGN_RING = 100;
const FOREIGN_COUNT = 40;
const FOREIGN_HOLD = 3000;
const FAR_HANG = 31;
const FAR_QUIET_BLOCKS = 20;
const LOW_BIN = 3;

export interface RestorerSettings {
  kappa?: number;
  noiseMargin?: number;
  beta?: number;
  maxUncertainty?: number;
  erleGate?: boolean;
  erleOpen?: number;
  erleMinRatio?: number;
  nearMinBands?: number;
  nearMinShare?: number;
  nearFastAlpha?: number;
  nearFastMed?: number;
  partitions?: number;
  idle?: boolean;
}

export interface RestorerStats {
  blocks: number;
  farFrames: number;
  restoredFrames: number;
  copies: number;
  idleBlocks: number;
  warmBlocks: number;
  muteBlocks: number;
  skipBlocks: number;
  foreignFrames: number;
  foreignHolds: number;
  candBands: number;
  okBands: number;
  failLeak: number;
  failPb: number;
  failExpl: number;
  failExplMed: number;
  failQ: number;
  failErle: number;
}

const sqrtHann = (n: number) => Float64Array.from({ length: n }, (_, i) => Math.sqrt(0.5 - 0.5 * Math.cos((2 * Math.PI * i) / n)));

/** Band of every analysis bin (50 Hz apart at 48 kHz), lowest band kept first; -1 for no band. */
function bandLayout(): { ofBin: Int32Array; ofSynBin: Int32Array; count: number } {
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
  const ofSynBin = new Int32Array(SYN_BINS);
  for (let b = 0; b < SYN_BINS; b += 1) {
    const band = raw((b * rate) / B);
    ofSynBin[b] = band >= 0 && used.has(band) ? (used.get(band) as number) : -1;
  }
  return { ofBin, ofSynBin, count: used.size };
}

const median = (values: number[]) => {
  if (values.length === 0) return 0;
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function percentile(sorted: number[], p: number): number {
  const at = p * (sorted.length - 1);
  const lo = Math.floor(at);
  const hi = Math.min(sorted.length - 1, lo + 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - lo);
}

function echoFilter(settings: EchoFilterSettings, kernels: WebAssembly.Module | null): EchoFilter {
  if (kernels) {
    try {
      return new WasmEchoFilter(kernels, settings);
    } catch {
      // A module that does not instantiate here leaves the reference filter doing the work.
    }
  }
  return new KalmanEchoFilter(settings);
}

const newStats = (): RestorerStats => ({
  blocks: 0, farFrames: 0, restoredFrames: 0, copies: 0, idleBlocks: 0, warmBlocks: 0, muteBlocks: 0, skipBlocks: 0,
  foreignFrames: 0, foreignHolds: 0, candBands: 0, okBands: 0, failLeak: 0, failPb: 0, failExpl: 0, failExplMed: 0, failQ: 0, failErle: 0,
});

export class EchoRestorer {
  static readonly LATENCY = RESTORER_LATENCY;
  readonly filter: EchoFilter;
  stats: RestorerStats = newStats();
  nearOut = 0;
  private readonly s: Required<RestorerSettings>;
  private readonly fft: Fft;
  private readonly synFft: Fft;
  private readonly anaWin = sqrtHann(N);
  private readonly synWin = sqrtHann(B);
  private readonly ofBin: Int32Array;
  private readonly ofSynBin: Int32Array;
  readonly bands: number;
  private readonly lowBand: number;
  // Per band.
  private readonly Pe: Float64Array;
  private readonly Py: Float64Array;
  private readonly Pa: Float64Array;
  private readonly Pb: Float64Array;
  private readonly Pd: Float64Array;
  private readonly smoothRaw: Float64Array;
  private readonly smoothBrowser: Float64Array;
  private readonly rawRing: Float64Array[];
  private readonly browserRing: Float64Array[];
  private floorPos = 0;
  private floorCount = 0;
  private readonly Nf: Float64Array;
  private readonly Na: Float64Array;
  private readonly leak: Float64Array;
  private leakHistory: { v: number; at: number }[][];
  private readonly expl: Float64Array;
  private readonly explFast: Float64Array;
  private explMed = 0;
  private explFastMed = 0;
  private readonly qNow: Float64Array;
  private readonly qPrev: Float64Array;
  private condNow: Uint8Array;
  private condPrev: Uint8Array;
  private gainNow: Float64Array;
  private gainPrev: Float64Array;
  private readonly nearEst: Float64Array;
  private readonly erle: Uint8Array[];
  private readonly erlePos: Int32Array;
  private readonly erleCount: Int32Array;
  private hasNow = false;
  private hasPrev = false;
  // Per bin cross-spectra (slow and fast) and the smoothed powers they are measured against.
  private readonly cr: Float64Array;
  private readonly ci: Float64Array;
  private readonly crFast: Float64Array;
  private readonly ciFast: Float64Array;
  private readonly syy: Float64Array;
  private readonly see: Float64Array;
  private readonly syyFast: Float64Array;
  private readonly seeFast: Float64Array;
  // Global.
  private g2 = 1;
  private farHang = 0;
  private quietRun = 0;
  private farQuietRun = 0;
  private readonly foreign = new Uint8Array(FOREIGN_RING);
  private foreignPos = 0;
  private foreignCount = 0;
  private foreignHold = 0;
  private warm = 0;
  private passed = true;
  private prevMute = false;
  private nearNow = false;
  private nearPrev = false;
  private farNow = false;
  private farPrev = false;
  private frame = 0;
  private readonly ola = new Float64Array(2 * B);
  private readonly prevError = new Float64Array(B);
  private readonly prevBrowser = new Float64Array(B);
  private readonly histY = new Float64Array(N);
  private readonly histEb = new Float64Array(N);
  private readonly histBrowser = new Float64Array(N);
  private readonly histRaw = new Float64Array(N);
  private readonly histFar = new Float64Array(N);
  // Scratch.
  private readonly time = new Float64Array(N);
  private readonly re = new Float64Array(BINS);
  private readonly im = new Float64Array(BINS);
  private readonly rawRe = new Float64Array(BINS);
  private readonly rawIm = new Float64Array(BINS);
  private readonly yRe = new Float64Array(BINS);
  private readonly yIm = new Float64Array(BINS);
  private readonly synTime = new Float64Array(B);
  private readonly synRe = new Float64Array(SYN_BINS);
  private readonly synIm = new Float64Array(SYN_BINS);
  private readonly errRe = new Float64Array(SYN_BINS);
  private readonly errIm = new Float64Array(SYN_BINS);
  private readonly bandPred: Float64Array;
  private readonly bandErr: Float64Array;

  /** `kernels`: the compiled filter and transforms, used where they instantiate; the TypeScript ones otherwise. */
  constructor(settings: RestorerSettings = {}, kernels: WebAssembly.Module | null = null) {
    this.s = {
      kappa: 8, noiseMargin: 4, beta: 0.25, maxUncertainty: 0.2, erleGate: true, erleOpen: 8, erleMinRatio: 4,
      nearMinBands: 1, nearMinShare: 0, nearFastAlpha: 0.6, nearFastMed: 0.4, partitions: 26, idle: true, ...settings,
    };
    this.filter = echoFilter({ partitions: this.s.partitions, idle: this.s.idle }, kernels);
    this.fft = realFft(N, kernels);
    this.synFft = realFft(B, kernels);
    const layout = bandLayout();
    this.ofBin = layout.ofBin;
    this.ofSynBin = layout.ofSynBin;
    this.bands = layout.count;
    this.lowBand = this.ofBin[LOW_BIN];
    const perBand = () => new Float64Array(this.bands);
    this.Pe = perBand();
    this.Py = perBand();
    this.Pa = perBand();
    this.Pb = perBand();
    this.Pd = perBand();
    this.smoothRaw = perBand();
    this.smoothBrowser = perBand();
    this.rawRing = Array.from({ length: this.bands }, () => new Float64Array(FLOOR_RING));
    this.browserRing = Array.from({ length: this.bands }, () => new Float64Array(FLOOR_RING));
    this.Nf = perBand();
    this.Na = perBand();
    this.leak = perBand().fill(1);
    this.leakHistory = Array.from({ length: this.bands }, () => []);
    this.expl = perBand();
    this.explFast = perBand();
    this.qNow = perBand();
    this.qPrev = perBand();
    this.condNow = new Uint8Array(this.bands);
    this.condPrev = new Uint8Array(this.bands);
    this.gainNow = perBand();
    this.gainPrev = perBand();
    this.nearEst = perBand();
    this.erle = Array.from({ length: this.bands }, () => new Uint8Array(ERLE_RING));
    this.erlePos = new Int32Array(this.bands);
    this.erleCount = new Int32Array(this.bands);
    this.bandPred = perBand();
    this.bandErr = perBand();
    this.cr = new Float64Array(BINS);
    this.ci = new Float64Array(BINS);
    this.crFast = new Float64Array(BINS);
    this.ciFast = new Float64Array(BINS);
    this.syy = new Float64Array(BINS);
    this.see = new Float64Array(BINS);
    this.syyFast = new Float64Array(BINS);
    this.seeFast = new Float64Array(BINS);
  }

  /** Restores near speech the browser lost; `out` receives the browser output delayed by 240 samples. */
  process(raw: ArrayLike<number>, browser: ArrayLike<number>, far: ArrayLike<number>, out: Float32Array | Float64Array): void {
    this.stats.blocks += 1;
    if (this.passed) {
      this.clearHistories();
      this.filter.flushFar();
      this.warm = WARM_BLOCKS;
      this.passed = false;
    }
    let muted = true;
    for (let i = 0; i < B; i += 1) if (browser[i] !== 0) muted = false;
    if (muted) this.stats.muteBlocks += 1;
    const copiesBefore = this.filter.copies;
    const idleBefore = this.filter.idleBlocks;
    this.filter.process(raw, far);
    this.stats.copies += this.filter.copies - copiesBefore;
    this.stats.idleBlocks += this.filter.idleBlocks - idleBefore;
    this.bandUncertainty();
    this.advance(this.histY, this.filter.y);
    this.advance(this.histEb, this.filter.eb);
    this.advance(this.histBrowser, browser);
    this.advance(this.histRaw, raw);
    this.advance(this.histFar, far);
    this.shiftDecisions();
    this.frame += 1;
    const allowed = this.warm === 0 && !muted && !this.prevMute;
    if (this.warm > 0) {
      this.warm -= 1;
      this.stats.warmBlocks += 1;
    }
    if (this.frame >= 2) this.analyse(allowed, muted);
    this.nearOut = muted ? 0 : this.nearNow || this.nearPrev ? 1 : this.farNow || this.farPrev ? 2 : 0;
    this.synthesise(browser, this.filter.e, muted, out);
    this.prevMute = muted;
  }

  /** Exact pass-through (delayed by 240 samples); the restorer enters a pass-through period. */
  passBlock(browser: ArrayLike<number>, out: Float32Array | Float64Array): void {
    this.passed = true;
    this.hasNow = false;
    this.hasPrev = false;
    this.synthesise(browser, null, true, out);
  }

  /** Raw audio is missing for this block: pass the browser output, keep the filter's far history moving. */
  skipBlock(browser: ArrayLike<number>, far: ArrayLike<number>, out: Float32Array | Float64Array): void {
    if (this.passed) {
      this.passBlock(browser, out);
      return;
    }
    this.passBlock(browser, out);
    this.filter.skip(far);
    this.clearHistories();
    this.stats.skipBlocks += 1;
  }

  markGap(): void {
    this.passed = true;
  }

  realign(): void {
    this.passed = true;
    for (let b = 0; b < this.bands; b += 1) {
      this.erle[b].fill(0);
      this.erleCount[b] = 0;
      this.erlePos[b] = 0;
    }
  }

  /** The next straddling window starts from this block, with no own error. */
  retime(block: ArrayLike<number>): void {
    for (let i = 0; i < B; i += 1) this.prevBrowser[i] = Number.isFinite(block[i]) ? block[i] : 0;
    this.prevError.fill(0);
    this.hasNow = false;
    this.hasPrev = false;
    this.passed = true;
  }

  private clearHistories(): void {
    for (const h of [this.histY, this.histEb, this.histBrowser, this.histRaw, this.histFar]) h.fill(0);
    this.frame = 0;
  }

  private advance(history: Float64Array, block: ArrayLike<number>): void {
    history.copyWithin(0, B);
    for (let i = 0; i < B; i += 1) history[B + i] = Number.isFinite(block[i]) ? block[i] : 0;
  }

  private shiftDecisions(): void {
    [this.condPrev, this.condNow] = [this.condNow, this.condPrev];
    [this.gainPrev, this.gainNow] = [this.gainNow, this.gainPrev];
    this.condNow.fill(0);
    this.gainNow.fill(0);
    this.hasPrev = this.hasNow;
    this.hasNow = false;
    this.nearPrev = this.nearNow;
    this.farPrev = this.farNow;
    this.nearNow = false;
    this.farNow = false;
    this.qPrev.set(this.qNow);
  }

  private bandUncertainty(): void {
    this.bandPred.fill(0);
    this.bandErr.fill(0);
    for (let b = 0; b < BINS; b += 1) {
      const band = this.ofBin[b];
      if (band < 0) continue;
      this.bandPred[band] += this.filter.predictedResidual[b];
      this.bandErr[band] += this.filter.errorPower[b];
    }
    for (let k = 0; k < this.bands; k += 1) {
      const q = this.bandErr[k] > 0 ? this.bandPred[k] / this.bandErr[k] : 0;
      this.qNow[k] = Math.min(1, Math.max(0, q));
    }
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

  private analyse(allowed: boolean, muted: boolean): void {
    const K = this.bands;
    this.spectrum(this.histRaw, this.rawRe, this.rawIm);
    this.spectrum(this.histY, this.yRe, this.yIm);
    this.bandPower(this.rawRe, this.rawIm, this.Pd);
    this.bandPower(this.yRe, this.yIm, this.Py);
    for (let b = 0; b < BINS; b += 1) {
      this.re[b] = this.rawRe[b] - this.yRe[b];
      this.im[b] = this.rawIm[b] - this.yIm[b];
    }
    this.bandPower(this.re, this.im, this.Pe);
    this.crossSpectra();
    this.spectrum(this.histBrowser, this.re, this.im);
    this.bandPower(this.re, this.im, this.Pa);
    this.spectrum(this.histEb, this.re, this.im);
    this.bandPower(this.re, this.im, this.Pb);

    // Floors.
    for (let k = 0; k < K; k += 1) {
      this.smoothRaw[k] = 0.8 * this.smoothRaw[k] + 0.2 * this.Pd[k];
      this.smoothBrowser[k] = 0.8 * this.smoothBrowser[k] + 0.2 * this.Pa[k];
      this.rawRing[k][this.floorPos] = this.smoothRaw[k];
      this.browserRing[k][this.floorPos] = this.smoothBrowser[k];
    }
    this.floorPos = (this.floorPos + 1) % FLOOR_RING;
    this.floorCount = Math.min(FLOOR_RING, this.floorCount + 1);
    let sumPd = 0;
    let sumPa = 0;
    let sumPe = 0;
    let sumNf = 0;
    let quietBands = 0;
    for (let k = 0; k < K; k += 1) {
      let minRaw = Infinity;
      let minBrowser = Infinity;
      for (let i = 0; i < this.floorCount; i += 1) {
        minRaw = Math.min(minRaw, this.rawRing[k][i]);
        minBrowser = Math.min(minBrowser, this.browserRing[k][i]);
      }
      this.Nf[k] = 2 * minRaw;
      this.Na[k] = 2 * minBrowser;
      sumPd += this.Pd[k];
      sumPa += this.Pa[k];
      sumPe += this.Pe[k];
      sumNf += this.Nf[k];
      if (this.Pa[k] <= 4 * this.Na[k]) quietBands += 1;
    }

    const browserQuiet = !muted && (quietBands >= 0.9 * K || sumPa < 0.01 * sumPd);
    this.quietRun = browserQuiet ? this.quietRun + 1 : 0;
    const measurable = this.quietRun >= 10;
    if (measurable) this.measureLeak();

    // Far activity from the far reference of the last two blocks.
    let farPower = 0;
    for (let i = 0; i < N; i += 1) farPower += this.histFar[i] * this.histFar[i];
    if (farPower / N > 1e-5) this.farHang = FAR_HANG;
    const farActive = this.farHang > 0;
    if (this.farHang > 0) this.farHang -= 1;
    this.farQuietRun = farActive ? 0 : this.farQuietRun + 1;
    if (farActive) this.stats.farFrames += 1;
    this.farNow = farActive;

    // Suppression by something other than echo cancellation.
    const suppressed = !muted && this.farQuietRun >= FAR_QUIET_BLOCKS && sumPd > 10 * sumNf && sumPa < 0.05 * sumPd;
    this.foreignCount += (suppressed ? 1 : 0) - this.foreign[this.foreignPos];
    this.foreign[this.foreignPos] = suppressed ? 1 : 0;
    this.foreignPos = (this.foreignPos + 1) % FOREIGN_RING;
    if (suppressed) this.stats.foreignFrames += 1;
    if (this.foreignHold > 0) this.foreignHold -= 1;
    else if (this.foreignCount >= FOREIGN_COUNT) {
      this.foreignHold = FOREIGN_HOLD;
      this.stats.foreignHolds += 1;
    }

    // ERLE evidence.
    if (browserQuiet && farActive) {
      for (let k = 0; k < K; k += 1) {
        if (!(this.Pd[k] > 4 * this.Nf[k])) continue;
        const ok = this.Pe[k] > 0 ? this.Pd[k] / this.Pe[k] >= this.s.erleMinRatio : true;
        this.erleCount[k] += (ok ? 1 : 0) - this.erle[k][this.erlePos[k]];
        this.erle[k][this.erlePos[k]] = ok ? 1 : 0;
        this.erlePos[k] = (this.erlePos[k] + 1) % ERLE_RING;
      }
    }

    if (sumPe > 10 * sumNf && !farActive && !suppressed && this.foreignHold === 0 && sumPe > 0) {
      this.g2 = 0.98 * this.g2 + 0.02 * (sumPa / sumPe);
    }

    this.explainedShares();
    this.decide(allowed, farActive);
  }

  private measureLeak(): void {
    for (let k = 0; k < this.bands; k += 1) {
      if (!(this.Py[k] > 4 * this.Nf[k])) continue;
      const history = this.leakHistory[k];
      history.push({ v: this.Pe[k] / this.Py[k], at: this.stats.blocks });
      while (history.length > LEAK_HISTORY || (history.length > 0 && this.stats.blocks - history[0].at > LEAK_AGE)) history.shift();
      if (history.length > 10) {
        const sorted = history.map((h) => h.v).sort((a, b) => a - b);
        const recent = median(history.slice(-LEAK_RECENT).map((h) => h.v));
        this.leak[k] = Math.max(percentile(sorted, 0.8), recent, 0.001);
      }
    }
  }

  private crossSpectra(): void {
    const fast = this.s.nearFastAlpha;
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

  private explainedShares(): void {
    const K = this.bands;
    const num = new Float64Array(K);
    const den = new Float64Array(K);
    const numFast = new Float64Array(K);
    const denFast = new Float64Array(K);
    for (let b = 0; b < BINS; b += 1) {
      const k = this.ofBin[b];
      if (k < 0) continue;
      if (this.syy[b] > 0) num[k] += (this.cr[b] ** 2 + this.ci[b] ** 2) / this.syy[b];
      den[k] += this.see[b];
      if (this.syyFast[b] > 0) numFast[k] += (this.crFast[b] ** 2 + this.ciFast[b] ** 2) / this.syyFast[b];
      denFast[k] += this.seeFast[b];
    }
    const slow: number[] = [];
    const quick: number[] = [];
    for (let k = 0; k < K; k += 1) {
      this.expl[k] = den[k] > 0 ? num[k] / den[k] : 0;
      this.explFast[k] = denFast[k] > 0 ? numFast[k] / denFast[k] : 0;
      if (k >= this.lowBand) {
        slow.push(this.expl[k]);
        quick.push(this.explFast[k]);
      }
    }
    this.explMed = median(slow);
    this.explFastMed = median(quick);
  }

  private decide(allowed: boolean, farActive: boolean): void {
    const s = this.s;
    let nearBands = 0;
    let nearSum = 0;
    let errorSum = 0;
    const stats = this.stats;
    for (let k = this.lowBand; k < this.bands; k += 1) errorSum += this.Pe[k];
    for (let k = 0; k < this.bands; k += 1) {
      const q = Math.max(this.qPrev[k], this.qNow[k]);
      const leakEcho = this.leak[k] * this.Py[k];
      const near = Math.max(this.Pe[k] * (1 - q) - leakEcho - this.Nf[k], 0);
      this.nearEst[k] = near;
      const base = allowed && this.foreignHold === 0 && farActive && k >= this.lowBand;
      if (!base) continue;
      const noiseOk = near > s.noiseMargin * this.Nf[k];
      const browserLow = this.Pa[k] < s.beta * this.g2 * near;
      const leakOk = near > s.kappa * leakEcho;
      const pbOk = this.Pb[k] > 0.5 * this.Pe[k];
      const explOk = this.expl[k] < 0.5;
      const explMedOk = this.explMed < 0.4;
      const qOk = q < s.maxUncertainty;
      const erleOk = !s.erleGate || this.erleCount[k] >= s.erleOpen;
      const candidate = leakOk && noiseOk && pbOk && explOk && explMedOk && qOk && erleOk;
      if (noiseOk && browserLow) {
        stats.candBands += 1;
        if (candidate) stats.okBands += 1;
        if (!leakOk) stats.failLeak += 1;
        if (!pbOk) stats.failPb += 1;
        if (!explOk) stats.failExpl += 1;
        if (!explMedOk) stats.failExplMed += 1;
        if (!qOk) stats.failQ += 1;
        if (!erleOk) stats.failErle += 1;
      }
      if (!candidate) continue;
      if (this.explFast[k] < 0.5 && this.explFastMed < s.nearFastMed) {
        nearBands += 1;
        nearSum += near;
      }
      if (browserLow) {
        this.condNow[k] = 1;
        this.gainNow[k] = Math.sqrt(Math.min(1, Math.max(0, this.Pe[k] > 0 ? near / this.Pe[k] : 0))) * Math.sqrt(this.g2);
      }
    }
    this.hasNow = true;
    this.nearNow = nearBands >= s.nearMinBands && (errorSum > 0 ? nearSum / errorSum : 0) >= s.nearMinShare;
  }

  private synthesise(browser: ArrayLike<number>, error: ArrayLike<number> | null, muted: boolean, out: Float32Array | Float64Array): void {
    // Straddling window: previous block's second half, this block's first half.
    for (let i = 0; i < HALF; i += 1) {
      this.synTime[i] = this.prevBrowser[HALF + i];
      this.synTime[HALF + i] = finite(browser[i]);
    }
    if (error) {
      for (let i = 0; i < HALF; i += 1) {
        this.time[i] = this.prevError[HALF + i];
        this.time[HALF + i] = error[i];
      }
    }
    let restored = this.window(0, error && !muted && this.hasPrev ? this.condPrev : null, this.gainPrev);
    for (let i = 0; i < B; i += 1) {
      this.synTime[i] = finite(browser[i]);
      if (error) this.time[i] = error[i];
    }
    if (this.window(HALF, error && this.hasNow ? this.condNow : null, this.gainNow)) restored = true;
    for (let i = 0; i < B; i += 1) out[i] = this.ola[i];
    this.ola.copyWithin(0, B);
    this.ola.fill(0, B);
    for (let i = 0; i < B; i += 1) this.prevBrowser[i] = finite(browser[i]);
    if (error) this.prevError.set(error);
    else this.prevError.fill(0);
    if (restored) this.stats.restoredFrames += 1;
  }

  // synTime holds the browser window, time[0..480) the own error window.
  private window(offset: number, decided: Uint8Array | null, gains: Float64Array): boolean {
    const w = this.synWin;
    let any = false;
    if (decided) for (let k = 0; k < this.bands; k += 1) if (decided[k]) any = true;
    for (let i = 0; i < B; i += 1) this.synTime[i] *= w[i];
    if (any && decided) {
      this.synFft.forward(this.synTime, this.synRe, this.synIm);
      for (let i = 0; i < B; i += 1) this.time[i] *= w[i];
      this.synFft.forward(this.time.subarray(0, B), this.errRe, this.errIm);
      for (let b = 0; b < SYN_BINS; b += 1) {
        const k = this.ofSynBin[b];
        if (k >= 0 && decided[k]) {
          this.synRe[b] = this.errRe[b] * gains[k];
          this.synIm[b] = this.errIm[b] * gains[k];
        }
      }
      this.synFft.inverse(this.synRe, this.synIm, this.synTime);
    }
    for (let i = 0; i < B; i += 1) this.ola[offset + i] += this.synTime[i] * w[i];
    return any;
  }
}

const finite = (v: number) => (Number.isFinite(v) ? v : 0);
