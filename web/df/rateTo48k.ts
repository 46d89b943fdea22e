// A rational polyphase resampler from a capture's own rate to 48 kHz, with Kaiser-windowed sinc
// taps, so a raw capture at another rate can be lined up sample by sample.

import { dotInOrder } from './dotInOrder.js';

const OUT_RATE = 48_000;
const MAX_PHASES = 1024;
const BETA = 8.6;

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

function besselI0(x: number): number {
  let sum = 1;
  let term = 1;
  for (let k = 1; k < 50; k += 1) {
    term *= (x / (2 * k)) ** 2;
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

const sinc = (x: number) => (x === 0 ? 1 : Math.sin(Math.PI * x) / (Math.PI * x));

export class RateTo48k {
  readonly rate: number;
  readonly num: number;
  readonly den: number;
  readonly half: number;
  private readonly taps: Float64Array[];
  private buffer: Float64Array;
  private fill = 0;
  private position = 0;

  static supports(rate: number): boolean {
    return Number.isInteger(rate) && rate >= 8000 && rate <= 384_000 && OUT_RATE / gcd(rate, OUT_RATE) <= MAX_PHASES;
  }

  constructor(rate: number) {
    if (!RateTo48k.supports(rate)) throw new Error(`RateTo48k: частота ${rate} не поддержана`);
    this.rate = rate;
    const g = gcd(rate, OUT_RATE);
    this.num = rate / g;
    this.den = OUT_RATE / g;
    const cutoff = 0.95 * Math.min(1, OUT_RATE / rate);
    this.half = Math.ceil(16 / cutoff);
    const length = 2 * this.half;
    const i0beta = besselI0(BETA);
    this.taps = Array.from({ length: this.den }, (_, phase) => {
      const row = new Float64Array(length);
      let sum = 0;
      for (let t = 0; t < length; t += 1) {
        const s = phase / this.den - (t - this.half + 1);
        const r = s / this.half;
        const window = Math.abs(r) <= 1 ? besselI0(BETA * Math.sqrt(1 - r * r)) / i0beta : 0;
        row[t] = cutoff * sinc(cutoff * s) * window;
        sum += row[t];
      }
      for (let t = 0; t < length; t += 1) row[t] /= sum;
      return row;
    });
    this.buffer = new Float64Array(4 * length + 8192);
    this.reset();
  }

  maxOut(n: number): number {
    return Math.ceil(((n + 2 * this.half) * this.den) / this.num) + 2;
  }

  /** Converts `input` and returns the number of samples written to `output`. */
  push(input: ArrayLike<number>, output: Float32Array | Float64Array): number {
    const n = input.length;
    if (this.num === this.den) {
      for (let i = 0; i < n; i += 1) {
        const x = input[i];
        // Only a finite number minus itself gives zero.
        output[i] = x - x === 0 ? x : 0;
      }
      return n;
    }
    if (this.fill + n > this.buffer.length) {
      const grown = new Float64Array(2 * (this.fill + n));
      grown.set(this.buffer.subarray(0, this.fill));
      this.buffer = grown;
    }
    const buffer = this.buffer;
    const fill = this.fill;
    for (let i = 0; i < n; i += 1) {
      const x = input[i];
      buffer[fill + i] = x - x === 0 ? x : 0;
    }
    this.fill = fill + n;
    // The phase and the first input of each output move by whole steps: no division per output.
    const { num, den, half, taps } = this;
    const length = 2 * half;
    const last = this.fill - half;
    let base = Math.floor(this.position / den);
    let phase = this.position - base * den;
    let written = 0;
    while (base < last) {
      const row = taps[phase];
      const sum = dotInOrder(buffer, base - half + 1, row, 0, length);
      output[written] = sum;
      written += 1;
      phase += num;
      while (phase >= den) {
        phase -= den;
        base += 1;
      }
    }
    this.position = base * den + phase;
    // Keep only what the next outputs still reach.
    const keepFrom = Math.max(0, base - half + 1);
    if (keepFrom > 0) {
      buffer.copyWithin(0, keepFrom, this.fill);
      this.fill -= keepFrom;
      this.position -= keepFrom * den;
    }
    return written;
  }

  reset(): void {
    this.buffer.fill(0);
    this.fill = this.half - 1;
    this.position = (this.half - 1) * this.den;
  }
}
