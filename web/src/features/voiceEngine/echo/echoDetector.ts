// Hears the remote voices coming back through the microphone while the browser's echo
// cancellation is off: a phase correlation of what is played with the raw microphone (at 4 kHz),
// confirmed by a regression of the microphone on the far signal at the found delay. A slow and a
// fast detector run side by side; either may decide.
import { RealFft } from '../../../../df/realFft';

export interface EchoHeard {
  delayMs: number;
  z: number;
  /** Echo level in dB, when the regression measured one. */
  db: number | null;
}

interface Settings {
  block: number;
  threshold: number;
  minGainDb: number;
  hann: boolean;
}

const SLOW: Settings = { block: 4096, threshold: 8, minGainDb: -45, hann: false };
const FAST: Settings = { block: 1024, threshold: 10, minGainDb: -30, hann: true };
const OURS_FROM = -160;
const PEAK_GUARD = 40;
const AGREE = 20;
const ACTIVE_SHARE = 0.25;
const ACTIVE_POWER = 1e-5;
const NEAR_POWER = 1e-9;

class Detector {
  private readonly B: number;
  // Rings of the last 3B samples, laid out in time order for each evaluation.
  private readonly farRing: Float64Array;
  private readonly nearRing: Float64Array;
  private readonly far: Float64Array;
  private readonly near: Float64Array;
  private pos = 0;
  private filled = 0;
  private sinceEval = 0;
  private readonly fft: RealFft;
  // One transform's input (zero-padded to 4B), and the far and near halves of the spectrum.
  private readonly padded: Float64Array;
  private readonly farRe: Float64Array;
  private readonly farIm: Float64Array;
  private readonly nearRe: Float64Array;
  private readonly nearIm: Float64Array;
  private readonly lags: Float64Array;
  private readonly accRe: [Float64Array, Float64Array];
  private readonly accIm: [Float64Array, Float64Array];
  private which = 0;
  private readonly last: [number | null, number | null] = [null, null];
  private readonly window: Float64Array | null;
  private locked: number | null = null;
  private snf = 0;
  private sff = 0;
  private snn = 0;
  private count = 0;
  lastZ = 0;

  constructor(
    private readonly s: Settings,
    private readonly rate: number,
  ) {
    this.B = s.block;
    this.farRing = new Float64Array(3 * this.B);
    this.nearRing = new Float64Array(3 * this.B);
    this.far = new Float64Array(3 * this.B);
    this.near = new Float64Array(3 * this.B);
    const bins = 2 * this.B + 1;
    this.fft = new RealFft(4 * this.B);
    this.padded = new Float64Array(4 * this.B);
    this.farRe = new Float64Array(bins);
    this.farIm = new Float64Array(bins);
    this.nearRe = new Float64Array(bins);
    this.nearIm = new Float64Array(bins);
    this.lags = new Float64Array(4 * this.B);
    this.accRe = [new Float64Array(bins), new Float64Array(bins)];
    this.accIm = [new Float64Array(bins), new Float64Array(bins)];
    this.window = s.hann ? Float64Array.from({ length: this.B }, (_, i) => 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / this.B)) : null;
  }

  push(far: Float32Array, near: Float32Array): EchoHeard | null {
    let heard: EchoHeard | null = null;
    const ring = this.farRing.length;
    for (let i = 0; i < far.length; i += 1) {
      this.farRing[this.pos] = far[i];
      this.nearRing[this.pos] = near[i];
      this.pos = (this.pos + 1) % ring;
      this.filled = Math.min(ring, this.filled + 1);
      this.sinceEval += 1;
      if (this.filled === ring && this.sinceEval >= this.B) {
        this.sinceEval = 0;
        this.far.set(this.farRing.subarray(this.pos));
        this.far.set(this.farRing.subarray(0, this.pos), ring - this.pos);
        this.near.set(this.nearRing.subarray(this.pos));
        this.near.set(this.nearRing.subarray(0, this.pos), ring - this.pos);
        heard = this.evaluate() ?? heard;
      }
    }
    return heard;
  }

  private active(): boolean {
    let loud = 0;
    let windows = 0;
    for (let at = 0; at + 40 <= this.far.length; at += 40) {
      let sum = 0;
      for (let i = at; i < at + 40; i += 1) sum += this.far[i] ** 2;
      if (sum / 40 > ACTIVE_POWER) loud += 1;
      windows += 1;
    }
    let nearPower = 0;
    for (let i = this.B; i < 2 * this.B; i += 1) nearPower += this.near[i] ** 2;
    return loud >= ACTIVE_SHARE * windows && nearPower / this.B >= NEAR_POWER;
  }

  private evaluate(): EchoHeard | null {
    if (!this.active()) return null;
    const B = this.B;
    const N = 4 * B;
    this.padded.fill(0);
    this.padded.set(this.far);
    this.fft.forward(this.padded, this.farRe, this.farIm);
    this.padded.fill(0);
    for (let i = 0; i < B; i += 1) this.padded[B + i] = this.near[B + i] * (this.window ? this.window[i] : 1);
    this.fft.forward(this.padded, this.nearRe, this.nearIm);
    const from = Math.max(1, Math.ceil((200 * N) / this.rate));
    const to = Math.min(2 * B - 1, Math.floor((1800 * N) / this.rate));
    const accRe = this.accRe[this.which];
    const accIm = this.accIm[this.which];
    for (let k = 0; k < accRe.length; k += 1) {
      accRe[k] *= 0.8;
      accIm[k] *= 0.8;
    }
    for (let k = from; k <= to; k += 1) {
      const xr = this.farRe[k];
      const xi = this.farIm[k];
      const yr = this.nearRe[k];
      const yi = this.nearIm[k];
      // near x conj(far)
      const pr = yr * xr + yi * xi;
      const pi = yi * xr - yr * xi;
      const mag = Math.hypot(pr, pi);
      if (mag < 1e-20) continue;
      accRe[k] += pr / mag;
      accIm[k] += pi / mag;
    }
    // The accumulated spectrum holds positive frequencies only: the real part of its unscaled
    // inverse is the Hermitian inverse times N/2.
    this.fft.inverse(accRe, accIm, this.lags);
    const at = (lag: number) => this.lags[(lag + N) % N] * (N / 2);
    let ours = OURS_FROM;
    for (let lag = OURS_FROM; lag <= B; lag += 1) if (at(lag) > at(ours)) ours = lag;
    let theirs = -2 * B + 1;
    for (let lag = -2 * B + 1; lag < OURS_FROM; lag += 1) if (at(lag) > at(theirs)) theirs = lag;
    let sum = 0;
    let n = 0;
    for (let lag = -2 * B; lag < 2 * B; lag += 1) {
      if (Math.abs(lag - ours) <= PEAK_GUARD || Math.abs(lag - theirs) <= PEAK_GUARD) continue;
      sum += at(lag) ** 2;
      n += 1;
    }
    const background = Math.sqrt(sum / Math.max(1, n));
    const z = background > 0 ? at(ours) / background : 0;
    this.lastZ = z;
    this.last[this.which] = z >= this.s.threshold ? ours : null;
    this.which = 1 - this.which;
    const [a, b] = this.last;
    if (a !== null && b !== null && Math.abs(a - b) <= AGREE) {
      if (this.locked === null || Math.abs(ours - this.locked) > AGREE) this.lock(ours);
      else this.addNewest();
    } else if (this.locked !== null) this.addNewest();
    return this.locked === null ? null : this.judge(z);
  }

  private lock(lag: number): void {
    this.locked = lag;
    this.snf = 0;
    this.sff = 0;
    this.snn = 0;
    this.count = 0;
    this.regress(0);
  }

  private addNewest(): void {
    this.snf *= 0.95;
    this.sff *= 0.95;
    this.snn *= 0.95;
    this.count *= 0.95;
    this.regress(this.far.length - this.B);
  }

  private regress(from: number): void {
    const lag = this.locked as number;
    for (let i = Math.max(from, lag); i < this.near.length; i += 1) {
      const f = this.far[i - lag];
      if (i - lag < 0 || i - lag >= this.far.length) continue;
      const v = this.near[i];
      this.snf += v * f;
      this.sff += f * f;
      this.snn += v * v;
      this.count += 1;
    }
  }

  private judge(z: number): EchoHeard | null {
    if (this.sff <= 0 || this.count <= 0) return null;
    const g = this.snf / this.sff;
    const residual = Math.max(0, this.snn - g * this.snf);
    const sigma = Math.sqrt(((residual / this.count) * 8) / this.sff);
    if (Math.abs(g) - 2 * sigma < 10 ** (this.s.minGainDb / 20)) return null;
    return { delayMs: ((this.locked as number) / this.rate) * 1000, z, db: 20 * Math.log10(Math.max(Math.abs(g), 1e-9)) };
  }
}

export class EchoDetector {
  private readonly detectors: Detector[];
  /** Batches dropped for their shape. */
  malformed = 0;

  constructor(rate = 4000) {
    this.detectors = [new Detector(SLOW, rate), new Detector(FAST, rate)];
  }

  /** One batch from the echo watch; the echo once either detector heard it, else null. */
  push(message: unknown): EchoHeard | null {
    const batch = message as { far?: unknown; near?: unknown } | null;
    const far = batch?.far;
    const near = batch?.near;
    if (!(far instanceof Float32Array) || !(near instanceof Float32Array) || far.length !== near.length || far.length === 0) {
      this.malformed += 1;
      return null;
    }
    const clean = (x: Float32Array) => (x.every(Number.isFinite) ? x : x.map((v) => (Number.isFinite(v) ? v : 0)));
    const f = clean(far);
    const n = clean(near);
    let heard: EchoHeard | null = null;
    for (const detector of this.detectors) heard = detector.push(f, n) ?? heard;
    return heard;
  }

  get z(): number {
    return Math.max(...this.detectors.map((d) => d.lastZ));
  }
}
