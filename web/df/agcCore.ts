// The page's own automatic gain: a speech detector of its own and an AGC2-style level estimate
// decide the gain; the noise gate feeds it the raw signal and the host applies the gain before the
// noise model.

import { dotInOrder } from './dotInOrder.js';

export const AGC_FRAME_MS = 10;
export const SPEECH_RUN_FRAMES = 12;
export const SPEECH_GAP_FRAMES = 3;
export const SPEECH_FLOOR_DB = -60;
export const SPEECH_FLOOR_MIN_DB = -75;
export const SPEECH_FLOOR_SNR_DB = 15;
export const SPEECH_FLOOR_BELOW_LEVEL_DB = 25;
export const VOICING_MIN = 0.5;
export const HF_SHARE_MIN = 0.03;
export const SPEECH_SUSTAIN_DB = 10;
export const TONE_DIP_MAX = 0.2;
export const TONE_MARGIN = 0.15;
export const AGC_TARGET_DB = -20;
export const AGC_MAX_GAIN_DB = 30;
export const AGC_MIN_GAIN_DB = -20;
export const AGC_STEP_DB = 0.06;
export const AGC_CATCHUP_STEP_DB = 1;
export const AGC_CATCHUP_FROM_DB = 6;
export const AGC_CATCHUP_TO_DB = 3;
export const AGC_CATCHUP_AFTER_FRAMES = 20;
export const AGC_MAX_NOISE_DB = -50;

const HF_CUTOFF_HZ = 1000;
const PITCH_RATE_HZ = 8000;
const PITCH_MIN_MS = 2.5;
const PITCH_MAX_MS = 12.5;
const PITCH_WINDOW_MS = 20;
const LEVEL_CONFIDENCE_FRAMES = 40;
const LEVEL_LEAK = 1 - 1 / 400;
const LEVEL_FAST_LEAK = 1 - 1 / 50;
const LEVEL_RESEED_DB = 3;
const LEVEL_RESEED_FRAMES = 200;
const LEVEL_CLIP_DB = 6;
const NOISE_BLOCK_FRAMES = 500;
const NOISE_SETTLE_FRAMES = 30;
const NOISE_FLOOR_MS = 4 / (32768 * 32768);
// Before any speech the gain may step this far per frame toward the noise ceiling.
const NOISE_STEP_DB = 12 * AGC_STEP_DB;

const clamp = (v: number, lo: number, hi: number) => (v < lo ? lo : v > hi ? hi : v);
const dbToLin = (db: number) => 10 ** (db / 20);

export interface SpeechFrame {
  speech: boolean;
  confident: boolean;
  first: boolean;
  run: number;
  levelDb: number;
  voicing: number;
  hfShare: number;
  tone: boolean;
}

export interface SpeechDetectorOptions {
  sustainDb?: number;
  toneMargin?: number;
  toneDipMax?: number;
}

/** The speech floor for the next frame from the noise and speech level estimates. */
export function speechFloorDb(noiseDb: number, levelDb: number): number {
  if (!Number.isFinite(levelDb)) return SPEECH_FLOOR_DB;
  return Math.min(
    SPEECH_FLOOR_DB,
    Math.max(SPEECH_FLOOR_MIN_DB, noiseDb + SPEECH_FLOOR_SNR_DB, levelDb - SPEECH_FLOOR_BELOW_LEVEL_DB),
  );
}

export class SpeechFrameDetector {
  readonly frameLength: number;
  private readonly factor: number;
  private readonly minLag: number;
  private readonly maxLag: number;
  private readonly window: number;
  private readonly history: Float64Array;
  private readonly fresh: Float64Array;
  private readonly dn: Float64Array;
  private readonly highPassA: number;
  private readonly sustainDb: number;
  private readonly toneMargin: number;
  private readonly toneDipMax: number;
  private decimated = 0;
  private decimatedCount = 0;
  private highPassY = 0;
  private highPassPrev = 0;
  floorDb = SPEECH_FLOOR_DB;
  private run = 0;
  private gap = 0;
  private runPeakDb = -Infinity;
  private latched = false;

  constructor(rate: number, options: SpeechDetectorOptions = {}) {
    this.frameLength = Math.round((rate * AGC_FRAME_MS) / 1000);
    this.factor = Math.max(1, Math.round(rate / PITCH_RATE_HZ));
    const decimatedRate = rate / this.factor;
    this.minLag = Math.max(2, Math.round((decimatedRate * PITCH_MIN_MS) / 1000));
    this.maxLag = Math.round((decimatedRate * PITCH_MAX_MS) / 1000);
    this.window = Math.round((decimatedRate * PITCH_WINDOW_MS) / 1000);
    this.history = new Float64Array(this.window + this.maxLag);
    this.fresh = new Float64Array(Math.ceil(this.frameLength / this.factor) + 1);
    this.dn = new Float64Array(this.maxLag + 1);
    this.highPassA = 1 / (1 + (2 * Math.PI * HF_CUTOFF_HZ) / rate);
    this.sustainDb = options.sustainDb ?? SPEECH_SUSTAIN_DB;
    this.toneMargin = options.toneMargin ?? TONE_MARGIN;
    this.toneDipMax = options.toneDipMax ?? TONE_DIP_MAX;
  }

  frame(samples: ArrayLike<number>): SpeechFrame {
    let energy = 0;
    let highEnergy = 0;
    let freshCount = 0;
    const a = this.highPassA;
    for (let i = 0; i < samples.length; i += 1) {
      const v = samples[i];
      this.highPassY = a * (this.highPassY + v - this.highPassPrev);
      this.highPassPrev = v;
      energy += v * v;
      highEnergy += this.highPassY * this.highPassY;
      this.decimated += v;
      this.decimatedCount += 1;
      if (this.decimatedCount === this.factor) {
        this.fresh[freshCount] = this.decimated / this.factor;
        freshCount += 1;
        this.decimated = 0;
        this.decimatedCount = 0;
      }
    }
    const h = this.history;
    h.copyWithin(0, freshCount);
    for (let i = 0; i < freshCount; i += 1) h[h.length - freshCount + i] = this.fresh[i];

    const levelDb = energy > 0 ? 10 * Math.log10(energy / samples.length) : -Infinity;
    const hfShare = energy > 0 ? highEnergy / energy : 0;
    let voicing = 0;
    let tone = false;
    if (levelDb >= this.floorDb) [voicing, tone] = this.periodicity();
    const speech = levelDb >= this.floorDb && voicing >= VOICING_MIN && hfShare >= HF_SHARE_MIN && !tone;

    if (speech) {
      if (this.run === 0) {
        this.latched = false;
        this.runPeakDb = levelDb;
      } else if (levelDb > this.runPeakDb) {
        this.runPeakDb = levelDb;
      }
      this.run += 1;
      this.gap = 0;
    } else if (this.run > 0 && this.gap < SPEECH_GAP_FRAMES) {
      this.gap += 1;
    } else {
      this.run = 0;
      this.gap = 0;
    }
    const qualifies = speech && this.run >= SPEECH_RUN_FRAMES && levelDb >= this.runPeakDb - this.sustainDb;
    const first = qualifies && !this.latched;
    if (qualifies) this.latched = true;
    return { speech, confident: speech && this.latched, first, run: this.run, levelDb, voicing, hfShare, tone };
  }

  reset(): void {
    this.history.fill(0);
    this.decimated = 0;
    this.decimatedCount = 0;
    this.highPassY = 0;
    this.highPassPrev = 0;
    this.run = 0;
    this.gap = 0;
    this.runPeakDb = -Infinity;
    this.latched = false;
  }

  // Normalised correlation in the pitch band (voicing) and a dip at a lag shorter than the band,
  // which marks a tone (a beep or a mug's ring) rather than a voice.
  private periodicity(): [number, boolean] {
    const h = this.history;
    const end = h.length;
    const start = end - this.window;
    let e0 = 0;
    for (let i = start; i < end; i += 1) e0 += h[i] * h[i];
    if (e0 === 0) return [0, false];
    let el = e0;
    let cumulative = 0;
    let best = 0;
    const dn = this.dn;
    const { maxLag, minLag } = this;
    dn[0] = 1;
    for (let lag = 1; lag <= maxLag; lag += 1) {
      el += h[start - lag] * h[start - lag] - h[end - lag] * h[end - lag];
      const c = dotInOrder(h, start, h, start - lag, end - start);
      const d = Math.max(0, e0 + el - 2 * c);
      cumulative += d;
      dn[lag] = cumulative === 0 ? 1 : (d * lag) / cumulative;
      if (lag >= minLag) {
        const r = c / Math.sqrt(e0 * Math.max(el, 1e-30));
        if (r > best) best = r;
      }
    }
    let shortDip = Infinity;
    let bandDip = Infinity;
    for (let m = 2; m < this.maxLag; m += 1) {
      if (dn[m] > dn[m - 1] || dn[m] > dn[m + 1]) continue;
      const curvature = dn[m + 1] + dn[m - 1] - 2 * dn[m];
      const slope = dn[m + 1] - dn[m - 1];
      const depth =
        curvature > 0 && Number.isFinite(curvature) ? Math.max(0, dn[m] - (slope * slope) / (8 * curvature)) : dn[m];
      if (m < this.minLag) shortDip = Math.min(shortDip, depth);
      else bandDip = Math.min(bandDip, depth);
    }
    return [best, shortDip < this.toneDipMax && shortDip <= bandDip + this.toneMargin];
  }
}

export interface AgcOptions {
  initialGainDb?: number | null;
  targetDb?: number | null;
}

export class AgcCore {
  readonly detector: SpeechFrameDetector;
  private readonly frameBuf: Float32Array;
  private fill = 0;
  private readonly targetDb: number;
  private readonly remembered: boolean;
  private gainDbNow: number;
  gainLin: number;
  private gainLinFrom: number;
  private rampPos: number;
  private farTalk = false;
  private levelNum = 0;
  private levelDen = 0;
  private levelDb = -Infinity;
  private fastNum = 0;
  private fastDen = 0;
  private apart = 0;
  private apartSign = 0;
  private speechFrames = 0;
  private noiseMs = NOISE_FLOOR_MS;
  private noiseDb = 10 * Math.log10(NOISE_FLOOR_MS);
  private periodMin = 0;
  private periodSet = false;
  private countdown = NOISE_BLOCK_FRAMES;
  private firstPeriod = true;
  private frames = 0;
  private догон = false;

  constructor(rate: number, options: AgcOptions = {}) {
    this.detector = new SpeechFrameDetector(rate);
    this.frameBuf = new Float32Array(this.detector.frameLength);
    this.targetDb = Number.isFinite(options.targetDb) ? (options.targetDb as number) : AGC_TARGET_DB;
    this.remembered = Number.isFinite(options.initialGainDb);
    this.gainDbNow = this.remembered ? clamp(options.initialGainDb as number, AGC_MIN_GAIN_DB, AGC_MAX_GAIN_DB) : 0;
    this.gainLin = dbToLin(this.gainDbNow);
    this.gainLinFrom = this.gainLin;
    this.rampPos = this.frameBuf.length;
  }

  /** One input sample; returns the multiplier for the same output sample. */
  sample(x: number): number {
    let multiplier = this.gainLin;
    if (this.rampPos < this.frameBuf.length) {
      this.rampPos += 1;
      multiplier = this.gainLinFrom + ((this.gainLin - this.gainLinFrom) * this.rampPos) / this.frameBuf.length;
    }
    this.frameBuf[this.fill] = x;
    this.fill += 1;
    if (this.fill === this.frameBuf.length) {
      this.fill = 0;
      this.decide();
    }
    return multiplier;
  }

  process(analysis: ArrayLike<number>, out: Float32Array): void {
    for (let i = 0; i < analysis.length; i += 1) out[i] = analysis[i] * this.sample(analysis[i]);
  }

  setFarTalk(on: boolean): void {
    this.farTalk = on;
  }

  gainDb(): number {
    return this.gainDbNow;
  }

  learned(): boolean {
    return this.remembered || this.speechFrames > 0;
  }

  heardSpeech(): boolean {
    return this.speechFrames > 0;
  }

  /** An input break: the detector and the partial frame start over; the gain is kept. */
  reset(): void {
    this.detector.reset();
    this.fill = 0;
  }

  private decide(): void {
    const r = this.detector.frame(this.frameBuf);
    this.frames += 1;
    this.trackNoise(r.levelDb);
    const learning = r.confident && !this.farTalk;
    if (learning) this.learn(r.levelDb);
    this.detector.floorDb = speechFloorDb(this.noiseDb, this.levelDb);

    const ceiling = Math.max(AGC_MAX_NOISE_DB - this.noiseDb, 0);
    let next = this.gainDbNow;
    if (this.speechFrames === 0) {
      if (this.frames >= NOISE_SETTLE_FRAMES && this.gainDbNow > ceiling) {
        next = Math.max(ceiling, this.gainDbNow - NOISE_STEP_DB);
      }
    } else {
      const target = Math.min(clamp(this.targetDb - this.levelDb, AGC_MIN_GAIN_DB, AGC_MAX_GAIN_DB), ceiling);
      const shortfall = target - this.gainDbNow;
      if (this.speechFrames < AGC_CATCHUP_AFTER_FRAMES || shortfall <= AGC_CATCHUP_TO_DB) this.догон = false;
      else if (shortfall > AGC_CATCHUP_FROM_DB) this.догон = true;
      let up = 0;
      if (learning) {
        up = this.догон ? AGC_CATCHUP_STEP_DB : AGC_STEP_DB;
        if (r.first) up = Math.max(up, NOISE_STEP_DB);
      }
      next = this.gainDbNow + clamp(shortfall, -AGC_STEP_DB, up);
    }
    if (next !== this.gainDbNow) {
      this.gainLinFrom = this.gainLin;
      this.gainDbNow = next;
      this.gainLin = dbToLin(next);
      this.rampPos = 0;
    }
  }

  // AGC2's noise floor estimator: the minimum of 5 s periods, rising halfway, falling at once.
  private trackNoise(levelDb: number): void {
    const power = Math.max(NOISE_FLOOR_MS, 10 ** (levelDb / 10));
    this.periodMin = this.periodSet ? Math.min(this.periodMin, power) : power;
    this.periodSet = true;
    if (this.countdown === 0) {
      this.firstPeriod = false;
      this.noiseMs = this.periodMin > this.noiseMs ? 0.5 * (this.noiseMs + this.periodMin) : this.periodMin;
      this.countdown = NOISE_BLOCK_FRAMES;
      this.periodSet = false;
    } else {
      this.noiseMs = this.firstPeriod ? this.periodMin : Math.min(this.noiseMs, this.periodMin);
      this.countdown -= 1;
    }
    this.noiseDb = 10 * Math.log10(this.noiseMs);
  }

  private learn(frameDb: number): void {
    this.speechFrames += 1;
    const confident = this.speechFrames > LEVEL_CONFIDENCE_FRAMES;
    const leak = confident ? LEVEL_LEAK : 1;
    const fastLeak = confident ? LEVEL_FAST_LEAK : 1;
    const clipped = Number.isFinite(this.levelDb) ? Math.min(frameDb, this.levelDb + LEVEL_CLIP_DB) : frameDb;
    this.levelNum = this.levelNum * leak + 10 ** (clipped / 10);
    this.levelDen = this.levelDen * leak + 1;
    this.levelDb = 10 * Math.log10(this.levelNum / this.levelDen);
    this.fastNum = this.fastNum * fastLeak + 10 ** (frameDb / 10);
    this.fastDen = this.fastDen * fastLeak + 1;
    const fastPower = this.fastNum / this.fastDen;
    const fastDb = 10 * Math.log10(fastPower);
    const apartDb = fastDb - this.levelDb;
    if (Math.abs(apartDb) > LEVEL_RESEED_DB) {
      const sign = Math.sign(apartDb);
      this.apart = sign === this.apartSign ? this.apart + 1 : 1;
      this.apartSign = sign;
    } else {
      this.apart = 0;
      this.apartSign = 0;
    }
    if (this.apart >= LEVEL_RESEED_FRAMES) {
      this.levelNum = fastPower * this.levelDen;
      this.levelDb = fastDb;
      this.apart = 0;
    }
  }
}
