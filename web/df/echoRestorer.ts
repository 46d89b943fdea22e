// Gives back the near talker's words the browser's echo canceller swallowed: runs its own echo
// filter on the raw microphone, finds the bands where near speech is present during far talk but
// missing from the browser's output, and there replaces the browser's output with its own
// echo-cancelled signal at the browser path's level. Everything else passes unchanged through a
// 50 % overlap-add resynthesis (240 samples of latency).

import { bandLayout, sqrtHann, TsBandAnalysis, type BandAnalysis } from './bandAnalysis.js';
import { ECHO_BLOCK, type EchoFilterSettings } from './kalmanEchoFilter.js';
import { WasmBandAnalysis } from './wasmBandAnalysis.js';
import type { EchoFilter } from './wasmEchoFilter.js';
import { realFft, type Fft } from './wasmRealFft.js';

export const RESTORER_LATENCY = 240;
const B = ECHO_BLOCK;
const SYN_BINS = B / 2 + 1;
const HALF = B / 2;
const WARM_BLOCKS = 26;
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

function bandAnalysis(settings: EchoFilterSettings, ofBin: Int32Array, bands: number, kernels: WebAssembly.Module | null): BandAnalysis {
  if (kernels) {
    try {
      return new WasmBandAnalysis(kernels, settings, ofBin, bands, sqrtHann(2 * B));
    } catch {
      // A module that does not instantiate here leaves the reference doing the work.
    }
  }
  return new TsBandAnalysis(settings, ofBin, bands);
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
  private readonly analysis: BandAnalysis;
  private readonly synFft: Fft;
  private readonly synWin = sqrtHann(B);
  private readonly ofBin: Int32Array;
  private readonly ofSynBin: Int32Array;
  readonly bands: number;
  private readonly lowBand: number;
  // Per band.
  private readonly leak: Float64Array;
  private leakHistory: { v: number; at: number }[][];
  private explMed = 0;
  private explFastMed = 0;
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
  private readonly browserNow = new Float64Array(B);
  // Scratch.
  private readonly time = new Float64Array(B);
  private readonly synTime = new Float64Array(B);
  private readonly synRe = new Float64Array(SYN_BINS);
  private readonly synIm = new Float64Array(SYN_BINS);
  private readonly errRe = new Float64Array(SYN_BINS);
  private readonly errIm = new Float64Array(SYN_BINS);
  private readonly slow: number[] = [];
  private readonly quick: number[] = [];

  /** `kernels`: the compiled filter and transforms, used where they instantiate; the TypeScript ones otherwise. */
  constructor(settings: RestorerSettings = {}, kernels: WebAssembly.Module | null = null) {
    this.s = {
      kappa: 8, noiseMargin: 4, beta: 0.25, maxUncertainty: 0.2, erleGate: true, erleOpen: 8, erleMinRatio: 4,
      nearMinBands: 1, nearMinShare: 0, nearFastAlpha: 0.6, nearFastMed: 0.4, partitions: 26, idle: true, ...settings,
    };
    const layout = bandLayout();
    this.ofBin = layout.ofBin;
    this.ofSynBin = layout.ofSynBin;
    this.bands = layout.count;
    this.lowBand = this.ofBin[LOW_BIN];
    this.analysis = bandAnalysis({ partitions: this.s.partitions, idle: this.s.idle }, this.ofBin, this.bands, kernels);
    this.filter = this.analysis.filter;
    this.synFft = realFft(B, kernels);
    const perBand = () => new Float64Array(this.bands);
    this.leak = perBand().fill(1);
    this.leakHistory = Array.from({ length: this.bands }, () => []);
    this.qPrev = perBand();
    this.condNow = new Uint8Array(this.bands);
    this.condPrev = new Uint8Array(this.bands);
    this.gainNow = perBand();
    this.gainPrev = perBand();
    this.nearEst = perBand();
    this.erle = Array.from({ length: this.bands }, () => new Uint8Array(ERLE_RING));
    this.erlePos = new Int32Array(this.bands);
    this.erleCount = new Int32Array(this.bands);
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
    // The block before's uncertainty, kept before this block's analysis replaces it.
    this.qPrev.set(this.analysis.q);
    this.analysis.block(raw, browser, far);
    this.stats.copies += this.filter.copies - copiesBefore;
    this.stats.idleBlocks += this.filter.idleBlocks - idleBefore;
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
    this.analysis.clearHistories();
    this.frame = 0;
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
  }

  private analyse(allowed: boolean, muted: boolean): void {
    const K = this.bands;
    const { Pd, Pa, Pe, Nf, Na } = this.analysis;
    const farMean = this.analysis.analyse(this.s.nearFastAlpha);
    let sumPd = 0;
    let sumPa = 0;
    let sumPe = 0;
    let sumNf = 0;
    let quietBands = 0;
    for (let k = 0; k < K; k += 1) {
      sumPd += Pd[k];
      sumPa += Pa[k];
      sumPe += Pe[k];
      sumNf += Nf[k];
      if (Pa[k] <= 4 * Na[k]) quietBands += 1;
    }

    const browserQuiet = !muted && (quietBands >= 0.9 * K || sumPa < 0.01 * sumPd);
    this.quietRun = browserQuiet ? this.quietRun + 1 : 0;
    const measurable = this.quietRun >= 10;
    if (measurable) this.measureLeak();

    // Far activity from the far reference of the last two blocks.
    if (farMean > 1e-5) this.farHang = FAR_HANG;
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
        if (!(Pd[k] > 4 * Nf[k])) continue;
        const ok = Pe[k] > 0 ? Pd[k] / Pe[k] >= this.s.erleMinRatio : true;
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
    const { Py, Pe, Nf } = this.analysis;
    for (let k = 0; k < this.bands; k += 1) {
      if (!(Py[k] > 4 * Nf[k])) continue;
      const history = this.leakHistory[k];
      history.push({ v: Pe[k] / Py[k], at: this.stats.blocks });
      while (history.length > LEAK_HISTORY || (history.length > 0 && this.stats.blocks - history[0].at > LEAK_AGE)) history.shift();
      if (history.length > 10) {
        const sorted = history.map((h) => h.v).sort((a, b) => a - b);
        const recent = median(history.slice(-LEAK_RECENT).map((h) => h.v));
        this.leak[k] = Math.max(percentile(sorted, 0.8), recent, 0.001);
      }
    }
  }

  private explainedShares(): void {
    const { expl, explFast } = this.analysis;
    this.slow.length = 0;
    this.quick.length = 0;
    for (let k = this.lowBand; k < this.bands; k += 1) {
      this.slow.push(expl[k]);
      this.quick.push(explFast[k]);
    }
    this.explMed = median(this.slow);
    this.explFastMed = median(this.quick);
  }

  private decide(allowed: boolean, farActive: boolean): void {
    const s = this.s;
    let nearBands = 0;
    let nearSum = 0;
    let errorSum = 0;
    const stats = this.stats;
    const { q: qNow, Py, Pe, Pa, Pb, Nf, expl, explFast } = this.analysis;
    for (let k = this.lowBand; k < this.bands; k += 1) errorSum += Pe[k];
    for (let k = 0; k < this.bands; k += 1) {
      const q = Math.max(this.qPrev[k], qNow[k]);
      const leakEcho = this.leak[k] * Py[k];
      const near = Math.max(Pe[k] * (1 - q) - leakEcho - Nf[k], 0);
      this.nearEst[k] = near;
      const base = allowed && this.foreignHold === 0 && farActive && k >= this.lowBand;
      if (!base) continue;
      const noiseOk = near > s.noiseMargin * Nf[k];
      const browserLow = Pa[k] < s.beta * this.g2 * near;
      const leakOk = near > s.kappa * leakEcho;
      const pbOk = Pb[k] > 0.5 * Pe[k];
      const explOk = expl[k] < 0.5;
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
      if (explFast[k] < 0.5 && this.explFastMed < s.nearFastMed) {
        nearBands += 1;
        nearSum += near;
      }
      if (browserLow) {
        this.condNow[k] = 1;
        this.gainNow[k] = Math.sqrt(Math.min(1, Math.max(0, Pe[k] > 0 ? near / Pe[k] : 0))) * Math.sqrt(this.g2);
      }
    }
    this.hasNow = true;
    this.nearNow = nearBands >= s.nearMinBands && (errorSum > 0 ? nearSum / errorSum : 0) >= s.nearMinShare;
  }

  private synthesise(browser: ArrayLike<number>, error: ArrayLike<number> | null, muted: boolean, out: Float32Array | Float64Array): void {
    // The block's samples made finite once; the windows and the next block read them from here.
    const now = this.browserNow;
    for (let i = 0; i < B; i += 1) now[i] = finite(browser[i]);
    // Straddling window: previous block's second half, this block's first half.
    for (let i = 0; i < HALF; i += 1) {
      this.synTime[i] = this.prevBrowser[HALF + i];
      this.synTime[HALF + i] = now[i];
    }
    if (error) {
      for (let i = 0; i < HALF; i += 1) {
        this.time[i] = this.prevError[HALF + i];
        this.time[HALF + i] = error[i];
      }
    }
    let restored = this.window(0, error && !muted && this.hasPrev ? this.condPrev : null, this.gainPrev);
    this.synTime.set(now);
    if (error) for (let i = 0; i < B; i += 1) this.time[i] = error[i];
    if (this.window(HALF, error && this.hasNow ? this.condNow : null, this.gainNow)) restored = true;
    for (let i = 0; i < B; i += 1) out[i] = this.ola[i];
    this.ola.copyWithin(0, B);
    this.ola.fill(0, B);
    this.prevBrowser.set(now);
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
