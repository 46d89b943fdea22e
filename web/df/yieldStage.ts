// Lets the noise suppressor step aside during far talk for exactly the 10 ms windows that look like
// the near talker's voice: the output crossfades from the suppressed signal to the same audio
// before suppression. The suppressor's own delay lets a window be judged on what follows it.

import { dotInOrder } from './dotInOrder.js';

export interface YieldOptions {
  /** Selection tests: sustained level over the next two windows and periodicity. */
  отбор?: boolean;
  /** Veto mode: the echo stage must confirm this many windows as near speech. */
  вето?: { подряд?: number };
}

const FLOOR_WINDOWS = 200;
const OVER_FLOOR_DB = 15;
const MIN_LEVEL_DB = -50;
const SUSTAIN_DROP_DB = 15;
const PERIODIC = 0.6;
const CACHE = 4;

const powerOfTwoAtLeast = (n: number) => 2 ** Math.ceil(Math.log2(Math.max(1, n)));

export class YieldStage {
  readonly задержка: number;
  readonly окно: number;
  readonly подряд: number;
  private readonly отбор: boolean;
  private readonly вето: boolean;
  private кольцо: Float32Array;
  private флаги: Uint8Array;
  private записано = 0;
  private выдано = 0;
  private дальний = false;
  private доля = 0;
  private цель = 0;
  private readonly уровни = new Float64Array(FLOOR_WINDOWS);
  private уровнейЧисло = 0;
  private уровнейПоз = 0;
  private readonly впередНомер = new Float64Array(CACHE).fill(-1);
  private readonly впередДб = new Float64Array(CACHE);
  private readonly шаг: number;
  private readonly лагОт: number;
  private readonly лагДо: number;
  private readonly тон: Float64Array;
  private readonly energies: Float64Array;
  private уступалОкон = 0;
  private ветоОкон = 0;

  constructor(rate: number, delay: number, options: YieldOptions = {}) {
    this.задержка = Math.max(0, Math.round(delay));
    this.окно = Math.max(1, Math.round(rate * 0.01));
    this.отбор = options.отбор ?? true;
    this.вето = options.вето !== undefined;
    this.подряд = this.вето ? Math.max(1, Math.round(options.вето?.подряд ?? 1)) : 0;
    const d = this.задержка;
    const w = this.окно;
    if (this.отбор && d < 2 * w) throw new Error(`уступ: задержки ${d} отсч. мало на два окна вперёд по ${w}`);
    if (this.вето && d < (this.подряд - 1) * w) {
      throw new Error(`уступ: задержки ${d} отсч. мало на ${this.подряд} окон подтверждения по ${w}`);
    }
    const size = powerOfTwoAtLeast(d + 4 * w + 4096);
    this.кольцо = new Float32Array(size);
    this.флаги = new Uint8Array(this.вето ? size : 0);
    this.шаг = Math.max(1, Math.round(rate / 8000));
    const decimated = rate / this.шаг;
    this.лагОт = Math.max(1, Math.round(decimated * 0.0025));
    this.лагДо = Math.max(1, Math.round(decimated * 0.015));
    this.тон = new Float64Array(Math.floor((3 * w) / this.шаг));
    this.energies = new Float64Array(this.тон.length + 1);
  }

  get уступает(): boolean {
    return this.доля > 0 || this.цель > 0;
  }

  get окнаУступа(): number {
    return this.уступалОкон;
  }

  get окнаВето(): number {
    return this.ветоОкон;
  }

  setFarTalking(on: boolean): void {
    this.дальний = on;
  }

  /** The block before suppression, with the echo stage's per-sample flags when there are any. */
  push(samples: Float32Array, flags?: Uint8Array | null): void {
    this.ensureRoom(samples.length);
    const mask = this.кольцо.length - 1;
    for (let i = 0; i < samples.length; i += 1) {
      const at = (this.записано + i) & mask;
      const v = samples[i];
      this.кольцо[at] = Number.isFinite(v) ? v : 0;
      if (this.вето) {
        const f = flags && i < flags.length ? flags[i] : 0;
        this.флаги[at] = f === 1 || f === 2 ? f : 0;
      }
    }
    this.записано += samples.length;
  }

  /** In place on the suppressed block of the same stream. */
  mix(output: Float32Array): void {
    const w = this.окно;
    const mask = this.кольцо.length - 1;
    for (let i = 0; i < output.length; i += 1) {
      const inWindow = this.выдано % w;
      if (inWindow === 0) this.decide(this.выдано / w);
      if (this.доля !== 0 || this.цель !== 0) {
        const weight = this.доля + ((this.цель - this.доля) * (inWindow + 1)) / w;
        const source = this.выдано - this.задержка;
        const before = source >= 0 && source < this.записано ? this.кольцо[source & mask] : 0;
        output[i] = output[i] * (1 - weight) + before * weight;
      }
      this.выдано += 1;
      if (this.выдано % w === 0) this.доля = this.цель;
    }
  }

  reset(): void {
    this.кольцо.fill(0);
    this.флаги.fill(0);
    this.записано = 0;
    this.выдано = 0;
    this.доля = 0;
    this.цель = 0;
    this.уровнейЧисло = 0;
    this.уровнейПоз = 0;
    this.впередНомер.fill(-1);
    this.уступалОкон = 0;
    this.ветоОкон = 0;
  }

  private ensureRoom(incoming: number): void {
    const keepFrom = Math.max(0, Math.min(this.записано, this.выдано - this.задержка));
    const needed = this.записано - keepFrom + incoming + this.окно;
    if (needed <= this.кольцо.length) return;
    const size = powerOfTwoAtLeast(needed);
    const ring = new Float32Array(size);
    const flags = new Uint8Array(this.вето ? size : 0);
    const oldMask = this.кольцо.length - 1;
    for (let p = keepFrom; p < this.записано; p += 1) {
      ring[p & (size - 1)] = this.кольцо[p & oldMask];
      if (this.вето) flags[p & (size - 1)] = this.флаги[p & oldMask];
    }
    this.кольцо = ring;
    this.флаги = flags;
  }

  private alignedStart(window: number): number {
    return window * this.окно - this.задержка;
  }

  private available(start: number, length: number): boolean {
    return start + length <= this.записано && start + length > 0 && start + length - Math.max(0, start) <= this.кольцо.length;
  }

  private level(window: number): number | null {
    const slot = window % CACHE;
    if (this.впередНомер[slot] === window) return this.впередДб[slot];
    const start = this.alignedStart(window);
    if (!this.available(start, this.окно)) return null;
    const mask = this.кольцо.length - 1;
    let sum = 0;
    const from = Math.max(0, start);
    for (let p = from; p < start + this.окно; p += 1) sum += this.кольцо[p & mask] ** 2;
    const db = 10 * Math.log10(sum / (start + this.окно - from) + 1e-20);
    this.впередНомер[slot] = window;
    this.впередДб[slot] = db;
    return db;
  }

  private record(level: number): number {
    this.уровни[this.уровнейПоз] = level;
    this.уровнейПоз = (this.уровнейПоз + 1) % FLOOR_WINDOWS;
    this.уровнейЧисло = Math.min(FLOOR_WINDOWS, this.уровнейЧисло + 1);
    let floor = Infinity;
    for (let i = 0; i < this.уровнейЧисло; i += 1) floor = Math.min(floor, this.уровни[i]);
    return floor;
  }

  private flagsAll(window: number, accept: (flag: number) => boolean): boolean {
    const start = this.alignedStart(window);
    if (start < 0 || !this.available(start, this.окно)) return false;
    const mask = this.флаги.length - 1;
    for (let p = start; p < start + this.окно; p += 1) if (!accept(this.флаги[p & mask])) return false;
    return true;
  }

  private periodic(window: number): boolean {
    const start = this.alignedStart(window);
    const mask = this.кольцо.length - 1;
    const x = this.тон;
    const n = x.length;
    for (let i = 0; i < n; i += 1) {
      let sum = 0;
      for (let k = 0; k < this.шаг; k += 1) {
        const p = start + i * this.шаг + k;
        sum += p >= 0 ? this.кольцо[p & mask] : 0;
      }
      x[i] = sum / this.шаг;
    }
    // Energies of the overlapping parts from running sums: only the cross-sum is per lag.
    const energy = this.energies;
    energy[0] = 0;
    for (let i = 0; i < n; i += 1) energy[i + 1] = energy[i] + x[i] * x[i];
    for (let lag = this.лагОт; lag <= this.лагДо && lag < n; lag += 1) {
      const c = dotInOrder(x, 0, x, lag, n - lag);
      const e1 = energy[n - lag];
      const e2 = energy[n] - energy[lag];
      if (c > 0 && c >= PERIODIC * Math.sqrt(e1 * e2)) return true;
    }
    return false;
  }

  private decide(window: number): void {
    this.цель = this.judge(window) ? 1 : 0;
    if (this.цель === 1) this.уступалОкон += 1;
  }

  private judge(window: number): boolean {
    const level = this.level(window);
    if (level === null) return false;
    const floor = this.record(level);
    if (level < floor + OVER_FLOOR_DB || level < MIN_LEVEL_DB) return false;
    if (this.вето ? !this.flagsAll(window, (f) => f !== 0) : !this.дальний) return false;
    if (this.отбор) {
      for (const next of [window + 1, window + 2]) {
        const after = this.level(next);
        if (after === null || after < level - SUSTAIN_DROP_DB) return false;
      }
      if (!this.periodic(window)) return false;
    }
    if (this.вето) {
      for (let k = 0; k < this.подряд; k += 1) {
        if (!this.flagsAll(window + k, (f) => f === 1)) {
          this.ветоОкон += 1;
          return false;
        }
      }
    }
    return true;
  }
}
