// The echo stage's own adaptive echo filter: partitioned blocks in the frequency domain with a
// Kalman-style step, and a background filter with a normalised step that the foreground copies
// when it does clearly better (and that is reset from the foreground when it diverges).

import { RealFft } from './realFft.js';

export const ECHO_BLOCK = 480;
const N = 2 * ECHO_BLOCK;
export const ECHO_BINS = ECHO_BLOCK + 1;
const TINY = 1e-30;

export interface EchoFilterSettings {
  partitions?: number;
  transition?: number;
  p0?: number;
  backgroundStep?: number;
  idle?: boolean;
}

const flush = (v: number) => (v < TINY && v > -TINY ? 0 : v);

export class KalmanEchoFilter {
  readonly kind = 'ts' as const;
  readonly partitions: number;
  private readonly A: number;
  private readonly p0: number;
  private readonly step: number;
  private readonly idle: boolean;
  private readonly fft = new RealFft(N);
  private readonly Xr: Float64Array[];
  private readonly Xi: Float64Array[];
  private readonly X2: Float64Array[];
  private readonly Wr: Float64Array[];
  private readonly Wi: Float64Array[];
  private readonly Br: Float64Array[];
  private readonly Bi: Float64Array[];
  private readonly Pk: Float64Array[];
  private head = 0;
  readonly phi = new Float64Array(ECHO_BINS);
  private readonly sx = new Float64Array(ECHO_BINS);
  readonly predictedResidual = new Float64Array(ECHO_BINS);
  readonly errorPower = new Float64Array(ECHO_BINS);
  private readonly farPower = new Float64Array(ECHO_BINS);
  private readonly prevFar = new Float64Array(ECHO_BLOCK);
  private prevFarSilent = true;
  /** Time-domain outputs of the last block: echo estimate, foreground and background error. */
  readonly y = new Float64Array(ECHO_BLOCK);
  readonly e = new Float64Array(ECHO_BLOCK);
  readonly eb = new Float64Array(ECHO_BLOCK);
  private ef = 1e-12;
  private ebs = 1e-12;
  private copyRun = 0;
  private silentRun = 0;
  blocks = 0;
  copies = 0;
  idleBlocks = 0;
  // Scratch.
  private readonly time = new Float64Array(N);
  private readonly Yr = new Float64Array(ECHO_BINS);
  private readonly Yi = new Float64Array(ECHO_BINS);
  private readonly Gr = new Float64Array(ECHO_BINS);
  private readonly Gi = new Float64Array(ECHO_BINS);
  private readonly Er = new Float64Array(ECHO_BINS);
  private readonly Ei = new Float64Array(ECHO_BINS);
  private readonly Ebr = new Float64Array(ECHO_BINS);
  private readonly Ebi = new Float64Array(ECHO_BINS);
  private readonly inv = new Float64Array(ECHO_BINS);
  private readonly bstep = new Float64Array(ECHO_BINS);

  constructor(settings: EchoFilterSettings = {}) {
    this.partitions = Math.max(1, Math.round(settings.partitions ?? 26));
    this.A = settings.transition ?? 0.9999;
    this.p0 = settings.p0 ?? 0.25;
    this.step = settings.backgroundStep ?? 0.5;
    this.idle = settings.idle ?? true;
    const make = () => Array.from({ length: this.partitions }, () => new Float64Array(ECHO_BINS));
    this.Xr = make();
    this.Xi = make();
    this.X2 = make();
    this.Wr = make();
    this.Wi = make();
    this.Br = make();
    this.Bi = make();
    this.Pk = make();
    this.reset();
  }

  reset(): void {
    for (let k = 0; k < this.partitions; k += 1) {
      for (const a of [this.Xr, this.Xi, this.X2, this.Wr, this.Wi, this.Br, this.Bi]) a[k].fill(0);
      this.Pk[k].fill(this.p0);
    }
    this.head = 0;
    for (const a of [this.phi, this.sx, this.predictedResidual, this.errorPower, this.prevFar, this.y, this.e, this.eb]) a.fill(0);
    this.prevFarSilent = true;
    this.ef = 1e-12;
    this.ebs = 1e-12;
    this.copyRun = 0;
    this.silentRun = 0;
    this.blocks = 0;
    this.copies = 0;
    this.idleBlocks = 0;
  }

  /** The far history is forgotten; the weights are kept. */
  flushFar(): void {
    for (let k = 0; k < this.partitions; k += 1) {
      this.Xr[k].fill(0);
      this.Xi[k].fill(0);
      this.X2[k].fill(0);
    }
    this.prevFar.fill(0);
    this.prevFarSilent = true;
    this.silentRun = 0;
  }

  /** Only the far history advances; the outputs are zero. */
  skip(far: ArrayLike<number>): void {
    this.pushFar(far);
    this.y.fill(0);
    this.e.fill(0);
    this.eb.fill(0);
  }

  process(near: ArrayLike<number>, far: ArrayLike<number>): void {
    const silent = this.pushFar(far);
    this.blocks += 1;
    if (silent && this.idle && this.silentRun > this.partitions) this.idlePath(near);
    else this.activePath(near);
  }

  private slot(age: number): number {
    return (this.head - age + this.partitions) % this.partitions;
  }

  // Rotates the history and transforms the previous and current far block into the newest slot.
  private pushFar(far: ArrayLike<number>): boolean {
    let energy = 0;
    for (let i = 0; i < ECHO_BLOCK; i += 1) energy += far[i] * far[i];
    const silent = energy < 1e-12 * ECHO_BLOCK;
    this.silentRun = silent ? this.silentRun + 1 : 0;
    this.head = (this.head + 1) % this.partitions;
    const h = this.head;
    if (silent && this.prevFarSilent) {
      this.Xr[h].fill(0);
      this.Xi[h].fill(0);
      this.X2[h].fill(0);
    } else {
      this.time.set(this.prevFar, 0);
      for (let i = 0; i < ECHO_BLOCK; i += 1) this.time[ECHO_BLOCK + i] = far[i];
      this.fft.forward(this.time, this.Xr[h], this.Xi[h]);
      const xr = this.Xr[h];
      const xi = this.Xi[h];
      for (let b = 0; b < ECHO_BINS; b += 1) this.X2[h][b] = xr[b] * xr[b] + xi[b] * xi[b];
    }
    for (let i = 0; i < ECHO_BLOCK; i += 1) this.prevFar[i] = far[i];
    this.prevFarSilent = silent;
    return silent;
  }

  private errorSpectrum(signal: Float64Array, re: Float64Array, im: Float64Array): void {
    this.time.fill(0, 0, ECHO_BLOCK);
    this.time.set(signal, ECHO_BLOCK);
    this.fft.forward(this.time, re, im);
  }

  private activePath(near: ArrayLike<number>): void {
    const P = this.partitions;
    // Locals: the per-bin loops below are the filter's whole cost.
    const { Yr, Yi, Gr, Gi, predictedResidual, farPower, Er, Ei, Ebr, Ebi, inv, bstep, sx, phi, errorPower } = this;
    Yr.fill(0);
    Yi.fill(0);
    Gr.fill(0);
    Gi.fill(0);
    predictedResidual.fill(0);
    farPower.fill(0);
    for (let k = 0; k < P; k += 1) {
      const s = this.slot(k);
      const xr = this.Xr[s];
      const xi = this.Xi[s];
      const x2 = this.X2[s];
      const wr = this.Wr[k];
      const wi = this.Wi[k];
      const br = this.Br[k];
      const bi = this.Bi[k];
      const pk = this.Pk[k];
      for (let b = 0; b < ECHO_BINS; b += 1) {
        const xrb = xr[b];
        const xib = xi[b];
        Yr[b] += wr[b] * xrb - wi[b] * xib;
        Yi[b] += wr[b] * xib + wi[b] * xrb;
        Gr[b] += br[b] * xrb - bi[b] * xib;
        Gi[b] += br[b] * xib + bi[b] * xrb;
        predictedResidual[b] += x2[b] * pk[b];
        farPower[b] += x2[b];
      }
    }
    this.fft.inverse(Yr, Yi, this.time);
    for (let i = 0; i < ECHO_BLOCK; i += 1) {
      const v = Number.isFinite(near[i]) ? near[i] : 0;
      this.y[i] = this.time[ECHO_BLOCK + i];
      this.e[i] = v - this.y[i];
    }
    this.fft.inverse(Gr, Gi, this.time);
    for (let i = 0; i < ECHO_BLOCK; i += 1) this.eb[i] = (Number.isFinite(near[i]) ? near[i] : 0) - this.time[ECHO_BLOCK + i];
    this.errorSpectrum(this.e, Er, Ei);
    this.errorSpectrum(this.eb, Ebr, Ebi);

    let sxMean = 0;
    for (let b = 0; b < ECHO_BINS; b += 1) {
      sx[b] = flush(0.999 * sx[b] + 0.001 * farPower[b]);
      sxMean += sx[b];
    }
    sxMean /= ECHO_BINS;
    for (let b = 0; b < ECHO_BINS; b += 1) {
      const e2 = Er[b] * Er[b] + Ei[b] * Ei[b];
      errorPower[b] = e2;
      phi[b] = flush(0.5 * phi[b] + 0.5 * e2);
      inv[b] = 1 / (predictedResidual[b] + 2 * phi[b] + 1e-12);
      bstep[b] = this.step / (farPower[b] + 0.01 * sxMean + 1e-12);
    }

    const A = this.A;
    const A2 = A * A;
    const rotating = P > 1 ? 1 + (this.blocks % (P - 1)) : 0;
    for (let k = 0; k < P; k += 1) {
      const s = this.slot(k);
      const xr = this.Xr[s];
      const xi = this.Xi[s];
      const x2 = this.X2[s];
      const wr = this.Wr[k];
      const wi = this.Wi[k];
      const br = this.Br[k];
      const bi = this.Bi[k];
      const pk = this.Pk[k];
      const constrained = k === 0 || k === rotating;
      for (let b = 0; b < ECHO_BINS; b += 1) {
        const m = pk[b] * inv[b];
        const xrb = xr[b];
        const xib = xi[b];
        // conj(X) * E
        const cr = xrb * Er[b] + xib * Ei[b];
        const ci = xrb * Ei[b] - xib * Er[b];
        const w1 = flush(A * (wr[b] + m * cr));
        const w2 = flush(A * (wi[b] + m * ci));
        wr[b] = w1;
        wi[b] = w2;
        const dr = xrb * Ebr[b] + xib * Ebi[b];
        const di = xrb * Ebi[b] - xib * Ebr[b];
        br[b] = flush(br[b] + bstep[b] * dr);
        bi[b] = flush(bi[b] + bstep[b] * di);
        // An unconstrained partition's uncertainty follows its new weights at once.
        if (!constrained) pk[b] = flush(A2 * (1 - 0.5 * m * x2[b]) * pk[b] + (1 - A2) * (w1 * w1 + w2 * w2));
      }
      if (!constrained) continue;
      this.constrain(wr, wi);
      for (let b = 0; b < ECHO_BINS; b += 1) {
        const m = pk[b] * inv[b];
        pk[b] = flush(A2 * (1 - 0.5 * m * x2[b]) * pk[b] + (1 - A2) * (wr[b] * wr[b] + wi[b] * wi[b]));
      }
      this.constrain(br, bi);
    }
    this.shadow(energyOf(this.e), energyOf(this.eb));
  }

  // Keeps a partition's impulse response within one block (no circular wrap).
  private constrain(re: Float64Array, im: Float64Array): void {
    this.fft.inverse(re, im, this.time);
    this.time.fill(0, ECHO_BLOCK);
    this.fft.forward(this.time, re, im);
  }

  private shadow(foreground: number, background: number): void {
    this.ef = 0.9 * this.ef + 0.1 * foreground;
    this.ebs = 0.9 * this.ebs + 0.1 * background;
    if (this.ebs < 0.5 * this.ef) {
      this.copyRun += 1;
      if (this.copyRun >= 5) {
        const floor = 0.1 * this.p0;
        for (let k = 0; k < this.partitions; k += 1) {
          this.Wr[k].set(this.Br[k]);
          this.Wi[k].set(this.Bi[k]);
          const pk = this.Pk[k];
          for (let b = 0; b < ECHO_BINS; b += 1) if (pk[b] < floor) pk[b] = floor;
        }
        this.ef = this.ebs;
        this.copies += 1;
        this.copyRun = 0;
      }
    } else {
      this.copyRun = 0;
      if (this.ebs > 4 * this.ef) {
        for (let k = 0; k < this.partitions; k += 1) {
          this.Br[k].set(this.Wr[k]);
          this.Bi[k].set(this.Wi[k]);
        }
        this.ebs = this.ef;
      }
    }
  }

  private idlePath(near: ArrayLike<number>): void {
    const h = this.head;
    this.Xr[h].fill(0);
    this.Xi[h].fill(0);
    this.X2[h].fill(0);
    for (let i = 0; i < ECHO_BLOCK; i += 1) {
      const v = Number.isFinite(near[i]) ? near[i] : 0;
      this.e[i] = v;
      this.eb[i] = v;
      this.y[i] = 0;
    }
    this.errorSpectrum(this.e, this.Er, this.Ei);
    this.predictedResidual.fill(0);
    for (let b = 0; b < ECHO_BINS; b += 1) {
      const e2 = this.Er[b] * this.Er[b] + this.Ei[b] * this.Ei[b];
      this.errorPower[b] = e2;
      this.phi[b] = flush(0.5 * this.phi[b] + 0.5 * e2);
      this.sx[b] = flush(0.999 * this.sx[b]);
    }
    const energy = energyOf(this.e);
    this.ef = 0.9 * this.ef + 0.1 * energy;
    this.ebs = 0.9 * this.ebs + 0.1 * energy;
    this.idleBlocks += 1;
  }
}

function energyOf(x: Float64Array): number {
  let sum = 0;
  for (let i = 0; i < x.length; i += 1) sum += x[i] * x[i];
  return sum;
}
