// Lines up three independently clocked streams for the band restorer: the processed capture being
// published, a raw capture of the same microphone (in its own frames, maybe at another rate) and
// the far reference numbered by the playback context's frame counter. The published stream gets
// a constant 240 samples of latency plus the current hold, which keeps raw audio always available.

import { EchoRestorer, type RestorerSettings, type RestorerStats } from './echoRestorer.js';
import { LagFinder, type LagMeasure } from './lagFinder.js';
import { RateTo48k } from './rateTo48k.js';
import { RING_SIZE, SampleRing } from './sampleRing.js';
import { StampClock } from './stampClock.js';

export const ECHO_STAGE_BLOCK = 480;
const BLOCK = ECHO_STAGE_BLOCK;
const LAG_RANGE = 4800;
const LAG_WINDOW = 48_000;
const NEXT_SOON = 24_000;
const NEXT_LATE = 480_000;
const RATE_LIMIT = 0.002;
const DRIFT_RANGE = 6000;
const DRIFT_POINTS = 20;
const COARSE = 31;
const TOLERANT = 27;
const MARGINS = 100;
const RAW_ALIVE_MS = 200;
const RAW_SILENT_MS = 1000;
const FAR_LOST_MS = 300;
const WAIT_OFF = 1_440_000;
const RESAMPLE_PIECE = 4800;

export interface EchoStageOptions {
  holdMax?: number;
  restore?: RestorerSettings;
  /** The compiled echo filter and transforms; without it, or where it fails to instantiate, the TypeScript ones run. */
  kernels?: WebAssembly.Module | null;
}

export interface EchoStageReport {
  stageBlocks: number;
  passBlocks: number;
  passNoLag: number;
  passNoRaw: number;
  passNoFar: number;
  passIrregular: number;
  rawFrames: number;
  rawGaps: number;
  rawResets: number;
  procGaps: number;
  lagSearches: number;
  lagLocks: number;
  lagSwitches: number;
  farAnchors: number;
  farResyncs: number;
  farUnderrun: number;
  farLate: number;
  farLost: number;
  farRestarts: number;
  holdChanges: number;
  holdProbes: number;
  waitOffs: number;
  driftSearches: number;
  driftSure: number;
  driftFits: number;
  driftJumps: number;
  lag: number | null;
  lagPeak: number;
  lagRho: number;
  farMargin: number | null;
  farPpm: number;
  driftPpm: number;
  driftDelay: number;
  rawRefused: string | null;
  rawRate: number | null;
  hold: number;
  coarse: [number, number, number] | null;
  restored: number;
  farFrames: number;
  copies: number;
  idle: number;
  warm: number;
  mute: number;
  foreignHolds: number;
  skips: number;
  why: { cand: number; ok: number; leak: number; pb: number; expl: number; explMed: number; q: number; erle: number };
}

type Counter = Exclude<
  keyof EchoStageReport,
  'lag' | 'lagPeak' | 'lagRho' | 'farMargin' | 'farPpm' | 'driftPpm' | 'driftDelay' | 'rawRefused' | 'rawRate' | 'hold' | 'coarse' | 'restored' | 'farFrames' | 'copies' | 'idle' | 'warm' | 'mute' | 'foreignHolds' | 'skips' | 'why'
>;

const COUNTERS: Counter[] = [
  'stageBlocks', 'passBlocks', 'passNoLag', 'passNoRaw', 'passNoFar', 'passIrregular', 'rawFrames', 'rawGaps', 'rawResets',
  'procGaps', 'lagSearches', 'lagLocks', 'lagSwitches', 'farAnchors', 'farResyncs', 'farUnderrun', 'farLate', 'farLost',
  'farRestarts', 'holdChanges', 'holdProbes', 'waitOffs', 'driftSearches', 'driftSure', 'driftFits', 'driftJumps',
];

const round = (v: number, digits: number) => Math.round(v * 10 ** digits) / 10 ** digits;
const clampRate = (v: number) => Math.max(-RATE_LIMIT, Math.min(RATE_LIMIT, v));
const sortedCopy = (values: ArrayLike<number>) => Array.from(values).sort((a, b) => a - b);
const medianOf = (values: number[]) => {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function pseudoNoise(length: number, seed: number): Float32Array {
  let state = seed >>> 0;
  const out = new Float32Array(length);
  for (let i = 0; i < length; i += 1) {
    state = (state * 1664525 + 1013904223) >>> 0;
    out[i] = (state / 2 ** 31 - 1) * 0.1;
  }
  return out;
}

export class EchoStage {
  static readonly LATENCY = EchoRestorer.LATENCY;

  static maxOut(n: number): number {
    return (Math.floor(n / BLOCK) + 1) * BLOCK;
  }

  private readonly holdMax: number;
  private readonly restorer: EchoRestorer;
  private readonly rawRing = new SampleRing();
  private readonly pRing = new SampleRing();
  private rs: RateTo48k | null = null;
  private rawRefused: string | null = null;
  private readonly rawClock = new StampClock();
  private rawAt: number | null = null;
  private lag: number | null = null;
  private lagCand: number | null = null;
  private lagDisagree = 0;
  private lagNextAt = 0;
  private lagLast: LagMeasure | null = null;
  private readonly coarse = new Float64Array(COARSE);
  private coarseCount = 0;
  private coarsePos = 0;
  private readonly lagFinder: LagFinder;
  // Far side.
  private readonly farBuf = new Float32Array(RING_SIZE);
  private farMax: number | null = null;
  private farAt: number | null = null;
  private fNext: number | null = null;
  private farRate = 1;
  private farOffset = 0;
  private farExtra = 0;
  private readonly margins = new Float64Array(MARGINS);
  private marginCount = 0;
  private marginPos = 0;
  private marginBlocks = 0;
  private settling = false;
  private readonly farLine = new SampleRing();
  private lineStart: number | null = null;
  private lineAt: number | null = null;
  private readonly driftFinder: LagFinder;
  private driftEst = 0;
  private driftPoints: { t: number; d: number }[] = [];
  private driftLocked = false;
  private driftAtN = 0;
  private driftAtD = 0;
  private driftLast: number | null = null;
  // Hold.
  private hold = 0;
  private raiseRun = 0;
  private raiseNeed = 0;
  private lowerRun = 0;
  private lowerNeed = 0;
  private holdProbeEvery = 20;
  private probeCycles = 0;
  private probeFrom: number | null = null;
  private probeAge = 0;
  private cycleBlocks = 0;
  private cycleSkips = 0;
  private futileCycles = 0;
  private waitOffUntil = 0;
  private waiter: { gap: number; resolve: (enough: boolean) => void } | null = null;
  // Irregular input.
  private readonly pending = new Float32Array(BLOCK);
  private pendingFill = 0;
  private readonly counts = Object.fromEntries(COUNTERS.map((c) => [c, 0])) as Record<Counter, number>;
  // Scratch.
  private readonly cur = new Float32Array(BLOCK);
  private readonly raw = new Float32Array(BLOCK);
  private readonly far = new Float32Array(BLOCK);
  private readonly outBlock = new Float32Array(BLOCK);
  private resampled = new Float32Array(0);
  private readonly lagShort = new Float32Array(LAG_WINDOW);
  private readonly lagLong = new Float32Array(LAG_WINDOW + 2 * LAG_RANGE);
  private readonly driftLong = new Float32Array(LAG_WINDOW + 2 * DRIFT_RANGE);

  constructor(options: EchoStageOptions = {}) {
    const holdMax = options.holdMax ?? 960;
    this.holdMax = Math.max(0, Math.min(4800, Math.round(Number.isFinite(holdMax) ? holdMax : 960)));
    const kernels = options.kernels ?? null;
    this.lagFinder = new LagFinder(LAG_WINDOW, LAG_RANGE, kernels);
    this.driftFinder = new LagFinder(LAG_WINDOW, DRIFT_RANGE, kernels);
    this.restorer = new EchoRestorer(options.restore, kernels);
    this.warmUp(options.restore, kernels);
  }

  /** Which echo filter runs: the compiled one or the TypeScript reference. */
  get filterKind(): 'wasm' | 'ts' {
    return this.restorer.filter.kind;
  }

  /** Samples of raw capture, at its own rate; `timestamp` in microseconds, `now` in milliseconds. */
  pushRaw(samples: Float32Array, rate: number, timestamp: number, now: number): void {
    this.rawAt = now;
    this.counts.rawFrames += 1;
    if (!RateTo48k.supports(rate)) {
      this.rawRefused = `частота ${rate}`;
      return;
    }
    this.rawRefused = null;
    if (!this.rs || this.rs.rate !== rate) {
      this.rs = new RateTo48k(rate);
      this.rawClock.reset();
      this.resetRaw();
    }
    const gap = this.rawClock.gap(timestamp, samples.length, rate, 2 * rate);
    if (gap < 0) {
      this.rs.reset();
      this.resetRaw();
      this.counts.rawResets += 1;
    } else if (gap > 0) {
      this.counts.rawGaps += 1;
      for (let left = gap; left > 0; left -= RESAMPLE_PIECE) this.resample(new Float32Array(Math.min(RESAMPLE_PIECE, left)));
    }
    for (let from = 0; from < samples.length; from += RESAMPLE_PIECE) this.resample(samples.subarray(from, from + RESAMPLE_PIECE));
    if (this.waiter && this.rawShortfall(this.waiter.gap) <= 0) this.settleWaiter(true);
  }

  /** A far batch: `count` frames from `firstFrame` (48 kHz positions); no samples means silence. */
  pushFar(firstFrame: number, count: number, samples: Float32Array | null, now: number): void {
    if (!Number.isFinite(firstFrame) || !Number.isInteger(count) || count <= 0) return;
    this.farAt = now;
    const end = firstFrame + count;
    if (this.farMax !== null && end < this.farMax - RING_SIZE / 2) this.restartFar();
    let from = firstFrame;
    if (this.fNext !== null) {
      const readAt = Math.floor(this.fNext);
      if (end <= readAt) {
        this.counts.farLate += 1;
        return;
      }
      from = Math.max(from, readAt);
    }
    const mask = RING_SIZE - 1;
    if (this.farMax !== null && from > this.farMax) {
      const hole = Math.min(from - this.farMax, RING_SIZE);
      for (let p = from - hole; p < from; p += 1) this.farBuf[p & mask] = 0;
    }
    for (let p = from; p < end; p += 1) {
      const v = samples && p - firstFrame < samples.length ? samples[p - firstFrame] : 0;
      this.farBuf[p & mask] = Number.isFinite(v) ? v : 0;
    }
    this.farMax = this.farMax === null ? end : Math.max(this.farMax, end);
    if (this.fNext !== null && this.farMax - this.fNext > RING_SIZE - 4 * BLOCK) this.dropAnchor();
  }

  /** Processes one processed block; returns the samples written to `out`, with one flag per output block. */
  process(block: Float32Array, gap: number, now: number, out: Float32Array, flags: Uint8Array): number {
    if (block.length !== BLOCK || this.pendingFill > 0) return this.irregular(block, now, out, flags);
    if (gap < 0) {
      this.resetRaw();
      this.dropAnchor();
    } else if (gap > 0) {
      this.pRing.zeros(gap);
      if (this.fNext !== null) this.fNext += gap;
      this.restorer.markGap();
      this.counts.procGaps += 1;
    }
    const rawLive = this.rawAlive(now);
    if (this.rawAt === null || now - this.rawAt >= RAW_SILENT_MS) {
      if (this.hold > 0) this.setHold(0);
    }
    if (rawLive) {
      this.cycleBlocks += 1;
      if (this.cycleBlocks >= COARSE) {
        this.cycle();
        this.cycleBlocks = 0;
        this.cycleSkips = 0;
      }
    }
    this.pRing.write(block);
    if (rawLive) this.recordCoarse(this.pRing.end - this.rawRing.end);
    const q = this.pRing.end - BLOCK - this.hold;
    if (this.hold > 0 && this.pRing.has(q, BLOCK)) this.pRing.read(q, BLOCK, this.cur);
    else if (this.hold > 0) this.cur.fill(0);
    else this.cur.set(block);
    const hasFar = this.popFar(now);
    if (hasFar && this.lag !== null) this.writeFarLine(q - this.lag);
    const rawAt = this.lag === null ? 0 : q - this.lag;
    if (hasFar && this.lag !== null && this.rawRing.has(rawAt, BLOCK)) {
      this.rawRing.read(rawAt, BLOCK, this.raw);
      this.restorer.process(this.raw, this.cur, this.far, out);
      this.counts.stageBlocks += 1;
    } else if (hasFar && this.lag !== null && rawLive) {
      this.restorer.skipBlock(this.cur, this.far, out);
      this.cycleSkips += 1;
      this.counts.passNoRaw += 1;
      this.counts.passBlocks += 1;
    } else {
      this.restorer.passBlock(this.cur, out);
      this.counts.passBlocks += 1;
      if (this.lag === null) this.counts.passNoLag += 1;
      else if (!hasFar) this.counts.passNoFar += 1;
      else this.counts.passNoRaw += 1;
    }
    flags[0] = this.restorer.nearOut;
    return BLOCK;
  }

  /** Raw samples still missing for the next processed block. */
  rawShortfall(gap: number): number {
    if (this.lag === null || this.pendingFill > 0 || this.pRing.end < this.waitOffUntil) return 0;
    return Math.max(0, this.pRing.end + Math.max(0, gap) + BLOCK - this.hold - this.lag - this.rawRing.end);
  }

  rawAlive(now: number): boolean {
    return this.rawAt !== null && now - this.rawAt < RAW_ALIVE_MS;
  }

  /** Resolves true once enough raw audio arrived, false when released. */
  waitRaw(gap: number): Promise<boolean> {
    this.settleWaiter(false);
    if (this.rawShortfall(gap) <= 0) return Promise.resolve(true);
    return new Promise((resolve) => {
      this.waiter = { gap, resolve };
    });
  }

  releaseWaiter(): void {
    this.settleWaiter(false);
  }

  /** One raw-to-processed lag search when one is due; true when it did work. */
  lagStep(): boolean {
    if (!this.rs || this.coarseCount < COARSE || this.pRing.end < this.lagFinder.need || this.pRing.end < this.lagNextAt) return false;
    const coarse = Math.round(medianOf(Array.from(this.coarse)));
    const ps = this.pRing.end - (LAG_RANGE + BLOCK) - LAG_WINDOW;
    const rs = ps - coarse - LAG_RANGE;
    this.counts.lagSearches += 1;
    let m: LagMeasure | null = null;
    if (this.pRing.has(ps, LAG_WINDOW) && this.rawRing.has(rs, LAG_WINDOW + 2 * LAG_RANGE)) {
      this.pRing.read(ps, LAG_WINDOW, this.lagShort);
      this.rawRing.read(rs, LAG_WINDOW + 2 * LAG_RANGE, this.lagLong);
      m = this.lagFinder.measure(this.lagShort, this.lagLong);
      this.lagLast = m;
    }
    const confident = m !== null && !m.quiet && m.peak >= 0.05 && m.ratio >= 2 && m.rho >= 0.3;
    const value = m ? Math.round(coarse + LAG_RANGE - m.position) : 0;
    const agreesWithCandidate = this.lagCand !== null && Math.abs(value - this.lagCand) <= 2;
    if (this.lag === null) {
      this.lagNextAt = this.pRing.end + NEXT_SOON;
      if (!confident) this.lagCand = null;
      else if (agreesWithCandidate) this.adoptLag(value, 'lagLocks');
      else this.lagCand = value;
    } else if (!confident || Math.abs(value - this.lag) <= 2) {
      this.lagNextAt = this.pRing.end + (confident ? NEXT_LATE : NEXT_SOON);
      this.lagCand = null;
      this.lagDisagree = 0;
    } else if (agreesWithCandidate) {
      this.adoptLag(value, 'lagSwitches');
    } else {
      this.lagCand = value;
      this.lagDisagree += 1;
      this.lagNextAt = this.pRing.end + NEXT_SOON;
    }
    return true;
  }

  /** One search of the echo delay between far and raw when one is due; true when it did work. */
  driftStep(): boolean {
    const long = LAG_WINDOW + 2 * DRIFT_RANGE;
    if (this.lag === null || this.fNext === null || this.lineStart === null) return false;
    const end = this.farLine.end;
    if (end - this.lineStart < long) return false;
    if (this.driftLast !== null && end - this.driftLast < LAG_WINDOW) return false;
    if (!this.rawRing.has(end - LAG_WINDOW, LAG_WINDOW) || !this.farLine.has(end - long, long)) return false;
    this.driftLast = end;
    this.counts.driftSearches += 1;
    this.rawRing.read(end - LAG_WINDOW, LAG_WINDOW, this.lagShort);
    this.farLine.read(end - long, long, this.driftLong);
    const m = this.driftFinder.measure(this.lagShort, this.driftLong);
    if (m.quiet || m.edge || m.peak < 0.05 || m.ratio < 2) return true;
    this.counts.driftSure += 1;
    const delay = 2 * DRIFT_RANGE - m.position - this.farExtra;
    this.addDriftPoint(end - LAG_WINDOW / 2, delay);
    return true;
  }

  report(): EchoStageReport {
    const r = this.restorer.stats;
    const margin = this.marginCount > 0 ? Math.min(...Array.from(this.margins.subarray(0, this.marginCount))) : null;
    const coarse = this.coarseCount > 0 ? sortedCopy(this.coarse.subarray(0, this.coarseCount)) : null;
    return {
      ...this.counts,
      lag: this.lag,
      lagPeak: round(this.lagLast?.peak ?? 0, 3),
      lagRho: round(this.lagLast?.rho ?? 0, 3),
      farMargin: margin,
      farPpm: Math.round((this.farRate - 1) * 1e6),
      driftPpm: round(this.driftEst * 1e6, 1),
      driftDelay: round(this.driftAtD, 2),
      rawRefused: this.rawRefused,
      rawRate: this.rs?.rate ?? null,
      hold: this.hold,
      coarse: coarse ? [coarse[0], coarse[coarse.length >> 1], coarse[coarse.length - 1]] : null,
      ...restorerReadout(r),
    };
  }

  private resample(piece: Float32Array): void {
    const rs = this.rs as RateTo48k;
    const need = rs.maxOut(piece.length);
    if (this.resampled.length < need) this.resampled = new Float32Array(need);
    const n = rs.push(piece, this.resampled);
    this.rawRing.write(this.resampled, n);
  }

  private resetRaw(): void {
    this.lag = null;
    this.lagCand = null;
    this.lagDisagree = 0;
    this.lagNextAt = 0;
    this.coarseCount = 0;
    this.coarsePos = 0;
    this.lineStart = null;
    this.restorer.realign();
  }

  private restartFar(): void {
    this.farBuf.fill(0);
    this.farMax = null;
    this.driftPoints = [];
    this.driftLocked = false;
    this.driftEst = 0;
    this.driftLast = null;
    this.counts.farRestarts += 1;
    this.dropAnchor();
  }

  private dropAnchor(): void {
    this.fNext = null;
    this.lineStart = null;
  }

  private recordCoarse(difference: number): void {
    this.coarse[this.coarsePos] = difference;
    this.coarsePos = (this.coarsePos + 1) % COARSE;
    this.coarseCount = Math.min(COARSE, this.coarseCount + 1);
  }

  private adoptLag(value: number, counter: 'lagLocks' | 'lagSwitches'): void {
    this.lag = value;
    this.lagCand = null;
    this.lagDisagree = 0;
    this.counts[counter] += 1;
    this.lagNextAt = this.pRing.end + NEXT_LATE;
    this.lineStart = null;
    this.restorer.realign();
    const need = this.need();
    if (need !== null) this.setHold(this.holdFor(need % BLOCK));
  }

  private need(): number | null {
    if (this.lag === null || this.coarseCount < COARSE) return null;
    return sortedCopy(this.coarse)[TOLERANT] - this.lag;
  }

  private holdFor(x: number): number {
    return Math.min(this.holdMax, Math.max(0, Math.ceil((x + 16) / 16) * 16));
  }

  private setHold(next: number): boolean {
    if (next === this.hold) return false;
    const q = this.pRing.end - BLOCK - next;
    if (next > 0 && !this.pRing.has(q, BLOCK)) return false;
    if (this.fNext !== null) this.fNext -= next - this.hold;
    this.hold = next;
    this.counts.holdChanges += 1;
    if (next > 0) this.pRing.read(q, BLOCK, this.cur);
    this.restorer.retime(next > 0 ? this.cur : new Float32Array(BLOCK));
    return true;
  }

  // Once per 31 blocks with live raw: the hold and whether waiting for raw is worth it.
  private cycle(): void {
    const need = this.need();
    if (need !== null) this.adjustHold(need);
    if (this.hold < this.holdMax) {
      this.futileCycles = 0;
      return;
    }
    this.futileCycles = this.cycleSkips > COARSE / 2 ? this.futileCycles + 1 : 0;
    if (this.futileCycles >= 2) {
      this.waitOffUntil = this.pRing.end + WAIT_OFF;
      this.futileCycles = 0;
      this.counts.waitOffs += 1;
      this.settleWaiter(false);
    }
  }

  private adjustHold(need: number): void {
    if (this.probeFrom !== null) {
      this.probeAge += 1;
      if (need > this.hold && this.probeAge <= 4) {
        this.holdProbeEvery = Math.min(400, this.holdProbeEvery * 2);
        this.probeFrom = null;
      } else if (this.probeAge > 4) this.probeFrom = null;
    }
    this.probeCycles += 1;
    if (this.hold > 240 && this.probeCycles >= this.holdProbeEvery) {
      this.probeCycles = 0;
      const lower = this.holdFor(need % BLOCK);
      if (lower < this.hold && this.setHold(lower)) {
        this.counts.holdProbes += 1;
        this.probeFrom = this.hold;
        this.probeAge = 0;
        return;
      }
    }
    if (need > this.hold) {
      this.raiseNeed = this.raiseRun === 0 ? need : Math.min(this.raiseNeed, need);
      this.raiseRun += 1;
      this.lowerRun = 0;
      if (this.raiseRun >= 2) {
        this.setHold(this.holdFor(this.raiseNeed));
        this.raiseRun = 0;
      }
    } else if (need < this.hold - 64) {
      this.lowerNeed = this.lowerRun === 0 ? need : Math.max(this.lowerNeed, need);
      this.lowerRun += 1;
      this.raiseRun = 0;
      if (this.lowerRun >= 10) {
        this.setHold(this.holdFor(this.lowerNeed));
        this.lowerRun = 0;
      }
    } else {
      this.raiseRun = 0;
      this.lowerRun = 0;
    }
  }

  private settleWaiter(enough: boolean): void {
    const waiter = this.waiter;
    this.waiter = null;
    waiter?.resolve(enough);
  }

  // Reads the far reference for one block into `far`; false when there is none.
  private popFar(now: number): boolean {
    if (this.farAt === null || this.farMax === null || now - this.farAt >= FAR_LOST_MS) {
      if (this.fNext !== null) {
        this.dropAnchor();
        this.counts.farLost += 1;
      }
      return false;
    }
    if (this.fNext === null) this.anchor();
    const at = this.fNext as number;
    const newest = this.farMax;
    const mask = RING_SIZE - 1;
    let underrun = false;
    const sample = (p: number) => {
      if (p >= newest) {
        underrun = true;
        return 0;
      }
      return p >= newest - RING_SIZE ? this.farBuf[p & mask] : 0;
    };
    if (this.farRate === 1 && Number.isInteger(at)) {
      for (let i = 0; i < BLOCK; i += 1) this.far[i] = sample(at + i);
    } else {
      for (let i = 0; i < BLOCK; i += 1) {
        const x = at + i * this.farRate;
        const base = Math.floor(x);
        const c = x - base;
        const l = sample(base - 1);
        const u = sample(base);
        const d = sample(base + 1);
        const f = sample(base + 2);
        this.far[i] = u + 0.5 * c * (d - l + c * (2 * l - 5 * u + 4 * d - f + c * (3 * (u - d) + f - l)));
      }
    }
    if (underrun) this.counts.farUnderrun += 1;
    this.fNext = at + BLOCK * this.farRate;
    this.farExtra += BLOCK * (this.farRate - 1);
    this.recordMargin(newest - this.fNext);
    return true;
  }

  private anchor(): void {
    this.fNext = (this.farMax as number) - BLOCK - this.hold - 1024 - BLOCK;
    this.marginCount = 0;
    this.marginPos = 0;
    this.marginBlocks = 0;
    this.settling = true;
    this.farOffset = 0;
    this.farExtra = 0;
    this.lineStart = null;
    this.applyRate();
    this.restorer.realign();
    this.counts.farAnchors += 1;
  }

  private recordMargin(margin: number): void {
    this.margins[this.marginPos] = margin;
    this.marginPos = (this.marginPos + 1) % MARGINS;
    this.marginCount = Math.min(MARGINS, this.marginCount + 1);
    this.marginBlocks += 1;
    if (this.marginBlocks < 20 || this.marginCount < (this.settling ? MARGINS / 2 : MARGINS)) return;
    this.marginBlocks = 0;
    let smallest = Infinity;
    for (let i = 0; i < this.marginCount; i += 1) smallest = Math.min(smallest, this.margins[i]);
    const slack = smallest - BLOCK - this.hold;
    if (this.settling) {
      this.settling = false;
      if (slack > 96) this.moveRead(slack);
      return;
    }
    if (smallest < 0 || slack > 2400) {
      this.moveRead(slack);
      this.counts.farResyncs += 1;
      return;
    }
    const dead = this.driftLocked ? 384 : 96;
    this.farOffset = Math.abs(slack) > dead ? slack - Math.sign(slack) * dead : 0;
    this.applyRate();
  }

  private moveRead(by: number): void {
    this.fNext = (this.fNext as number) + by;
    this.marginCount = 0;
    this.marginPos = 0;
    this.lineStart = null;
  }

  private applyRate(): void {
    this.farRate = 1 + clampRate(this.driftEst + this.farOffset / 480_000);
  }

  private writeFarLine(position: number): void {
    if (this.lineStart === null || this.lineAt !== position) {
      this.farLine.reset();
      this.farLine.zeros(position);
      this.lineStart = position;
    }
    this.farLine.write(this.far);
    this.lineAt = position + BLOCK;
  }

  private addDriftPoint(t: number, d: number): void {
    const points = this.driftPoints;
    if (this.driftLocked) {
      const off = d - (this.driftAtD - this.driftEst * (t - this.driftAtN));
      if (Math.abs(off) > 4) {
        for (const p of points) p.d += off;
        this.counts.driftJumps += 1;
      }
    } else if (points.length > 0) {
      const last = points[points.length - 1];
      if (Math.abs(d - last.d) > 2 + 0.0002 * (t - last.t)) points.length = 0;
    }
    points.push({ t, d });
    if (points.length > DRIFT_POINTS) points.shift();
    if (points.length < 3) return;
    const slopes: number[] = [];
    for (let i = 0; i < points.length; i += 1) {
      for (let j = i + 1; j < points.length; j += 1) {
        if (points[j].t !== points[i].t) slopes.push((points[j].d - points[i].d) / (points[j].t - points[i].t));
      }
    }
    if (slopes.length === 0) return;
    const slope = medianOf(slopes);
    this.driftEst = clampRate(-slope);
    const newest = points[points.length - 1].t;
    this.driftAtN = newest;
    this.driftAtD = medianOf(points.map((p) => p.d + slope * (newest - p.t)));
    this.driftLocked = true;
    this.counts.driftFits += 1;
    this.applyRate();
  }

  private irregular(block: Float32Array, now: number, out: Float32Array, flags: Uint8Array): number {
    let written = 0;
    for (let i = 0; i < block.length; i += 1) {
      this.pending[this.pendingFill] = Number.isFinite(block[i]) ? block[i] : 0;
      this.pendingFill += 1;
      if (this.pendingFill < BLOCK) continue;
      this.pendingFill = 0;
      this.pRing.write(this.pending);
      const q = this.pRing.end - BLOCK - this.hold;
      if (this.hold > 0 && this.pRing.has(q, BLOCK)) this.pRing.read(q, BLOCK, this.cur);
      else this.cur.set(this.pending);
      this.popFar(now);
      this.restorer.passBlock(this.cur, this.outBlock);
      out.set(this.outBlock, written);
      flags[written / BLOCK] = 0;
      written += BLOCK;
      this.counts.passIrregular += 1;
      this.counts.passBlocks += 1;
    }
    return written;
  }

  // First-time execution is paid here, not by the first real blocks.
  private warmUp(settings: RestorerSettings | undefined, kernels: WebAssembly.Module | null): void {
    const a = pseudoNoise(LAG_WINDOW + 2 * DRIFT_RANGE, 7);
    this.lagFinder.measure(a.subarray(LAG_RANGE, LAG_RANGE + LAG_WINDOW), a.subarray(0, LAG_WINDOW + 2 * LAG_RANGE));
    this.driftFinder.measure(a.subarray(DRIFT_RANGE, DRIFT_RANGE + LAG_WINDOW), a);
    const spare = new EchoRestorer(settings, kernels);
    const out = new Float32Array(BLOCK);
    for (let k = 0; k < 6; k += 1) {
      spare.process(pseudoNoise(BLOCK, 11 + k), pseudoNoise(BLOCK, 21 + k), pseudoNoise(BLOCK, 31 + k), out);
    }
  }
}

function restorerReadout(r: RestorerStats) {
  return {
    restored: r.restoredFrames,
    farFrames: r.farFrames,
    copies: r.copies,
    idle: r.idleBlocks,
    warm: r.warmBlocks,
    mute: r.muteBlocks,
    foreignHolds: r.foreignHolds,
    skips: r.skipBlocks,
    why: { cand: r.candBands, ok: r.okBands, leak: r.failLeak, pb: r.failPb, expl: r.failExpl, explMed: r.failExplMed, q: r.failQ, erle: r.failErle },
  };
}
