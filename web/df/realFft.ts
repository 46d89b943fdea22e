// A real FFT of even length through a complex FFT of half the length (mixed radix 4, 2, 3, 5,
// self-sorting), so the echo stage's 480, 960 and 16384-point transforms need no padding.

const RADICES = [4, 2, 3, 5];

function factorise(n: number): number[] | null {
  const factors: number[] = [];
  let rest = n;
  for (const radix of RADICES) {
    while (rest % radix === 0) {
      factors.push(radix);
      rest /= radix;
    }
  }
  return rest === 1 ? factors : null;
}

const SIN_3 = Math.sin((2 * Math.PI) / 3);
const COS_5 = Math.cos((2 * Math.PI) / 5);
const COS_25 = Math.cos((4 * Math.PI) / 5);
const SIN_5 = Math.sin((2 * Math.PI) / 5);
const SIN_25 = Math.sin((4 * Math.PI) / 5);

export class RealFft {
  readonly n: number;
  private readonly half: number;
  private readonly factors: number[];
  /** Per stage, for each position within the span and each input r = 1..radix-1: the twiddle's cosine and minus its sine. */
  private readonly stageCos: Float64Array[] = [];
  private readonly stageSin: Float64Array[] = [];
  private readonly postCos: Float64Array;
  private readonly postSin: Float64Array;
  private readonly zr: Float64Array;
  private readonly zi: Float64Array;
  private readonly tr: Float64Array;
  private readonly ti: Float64Array;
  private readonly vr = new Float64Array(5);
  private readonly vi = new Float64Array(5);

  constructor(n: number) {
    if (!Number.isInteger(n) || n < 4 || n % 2 !== 0) throw new Error(`RealFft: длина ${n} должна быть чётной и не меньше 4`);
    const factors = factorise(n / 2);
    if (!factors) throw new Error(`RealFft: длина ${n} не раскладывается на 2, 3, 5`);
    this.n = n;
    this.half = n / 2;
    this.factors = factors;
    const h = this.half;
    let span = 1;
    for (const radix of factors) {
      const c = new Float64Array(span * (radix - 1));
      const sn = new Float64Array(span * (radix - 1));
      for (let inner = 0; inner < span; inner += 1) {
        for (let r = 1; r < radix; r += 1) {
          const angle = (2 * Math.PI * inner * r) / (span * radix);
          c[(radix - 1) * inner + r - 1] = Math.cos(angle);
          sn[(radix - 1) * inner + r - 1] = -Math.sin(angle);
        }
      }
      this.stageCos.push(c);
      this.stageSin.push(sn);
      span *= radix;
    }
    this.postCos = new Float64Array(h + 1);
    this.postSin = new Float64Array(h + 1);
    for (let k = 0; k <= h; k += 1) {
      this.postCos[k] = Math.cos((2 * Math.PI * k) / n);
      this.postSin[k] = -Math.sin((2 * Math.PI * k) / n);
    }
    this.zr = new Float64Array(h);
    this.zi = new Float64Array(h);
    this.tr = new Float64Array(h);
    this.ti = new Float64Array(h);
  }

  /** Bins 0..n/2 of the unnormalised transform. */
  forward(signal: ArrayLike<number>, re: Float64Array | Float32Array, im: Float64Array | Float32Array): void {
    const h = this.half;
    for (let k = 0; k < h; k += 1) {
      this.zr[k] = signal[2 * k];
      this.zi[k] = signal[2 * k + 1];
    }
    this.complex(false);
    for (let k = 0; k <= h; k += 1) {
      const a = k % h;
      const b = (h - k) % h;
      const ar = this.zr[a];
      const ai = this.zi[a];
      const br = this.zr[b];
      const bi = -this.zi[b];
      const er = (ar + br) / 2;
      const ei = (ai + bi) / 2;
      // (Z[k] - conj Z[h-k]) / 2i
      const or = (ai - bi) / 2;
      const oi = -(ar - br) / 2;
      const wr = this.postCos[k];
      const wi = this.postSin[k];
      re[k] = er + wr * or - wi * oi;
      im[k] = ei + wr * oi + wi * or;
    }
  }

  /** The exact inverse of `forward`. */
  inverse(re: ArrayLike<number>, im: ArrayLike<number>, signal: Float64Array | Float32Array): void {
    const h = this.half;
    for (let k = 0; k < h; k += 1) {
      const ar = re[k];
      const ai = im[k];
      const br = re[h - k];
      const bi = -im[h - k];
      const er = (ar + br) / 2;
      const ei = (ai + bi) / 2;
      const dr = (ar - br) / 2;
      const di = (ai - bi) / 2;
      // times e^{+2 pi i k / n}
      const wr = this.postCos[k];
      const wi = -this.postSin[k];
      const or = dr * wr - di * wi;
      const oi = dr * wi + di * wr;
      this.zr[k] = er - oi;
      this.zi[k] = ei + or;
    }
    this.complex(true);
    for (let k = 0; k < h; k += 1) {
      signal[2 * k] = this.zr[k] / h;
      signal[2 * k + 1] = this.zi[k] / h;
    }
  }

  // Stockham autosort over zr/zi, result back in zr/zi, with a butterfly of its own per radix.
  private complex(inverse: boolean): void {
    const n = this.half;
    const sign = inverse ? -1 : 1;
    let ar = this.zr;
    let ai = this.zi;
    let br = this.tr;
    let bi = this.ti;
    let span = 1;
    for (let stage = 0; stage < this.factors.length; stage += 1) {
      const radix = this.factors[stage];
      const stride = n / radix;
      const groups = stride / span;
      const tc = this.stageCos[stage];
      const ts = this.stageSin[stage];
      if (radix === 2) {
        for (let g = 0; g < groups; g += 1) {
          for (let inner = 0; inner < span; inner += 1) {
            const j = g * span + inner;
            const c = tc[inner];
            const sn = sign * ts[inner];
            const x1r = ar[j + stride];
            const x1i = ai[j + stride];
            const v1r = x1r * c - x1i * sn;
            const v1i = x1r * sn + x1i * c;
            const out = g * span * 2 + inner;
            br[out] = ar[j] + v1r;
            bi[out] = ai[j] + v1i;
            br[out + span] = ar[j] - v1r;
            bi[out + span] = ai[j] - v1i;
          }
        }
      } else if (radix === 4) {
        for (let g = 0; g < groups; g += 1) {
          for (let inner = 0; inner < span; inner += 1) {
            const j = g * span + inner;
            const t = 3 * inner;
            let c = tc[t];
            let sn = sign * ts[t];
            const x1r = ar[j + stride] * c - ai[j + stride] * sn;
            const x1i = ar[j + stride] * sn + ai[j + stride] * c;
            c = tc[t + 1];
            sn = sign * ts[t + 1];
            const x2r = ar[j + 2 * stride] * c - ai[j + 2 * stride] * sn;
            const x2i = ar[j + 2 * stride] * sn + ai[j + 2 * stride] * c;
            c = tc[t + 2];
            sn = sign * ts[t + 2];
            const x3r = ar[j + 3 * stride] * c - ai[j + 3 * stride] * sn;
            const x3i = ar[j + 3 * stride] * sn + ai[j + 3 * stride] * c;
            const s0r = ar[j] + x2r;
            const s0i = ai[j] + x2i;
            const d0r = ar[j] - x2r;
            const d0i = ai[j] - x2i;
            const s1r = x1r + x3r;
            const s1i = x1i + x3i;
            // (x1 - x3) times -i (forward) or +i (inverse).
            const d1r = sign * (x1i - x3i);
            const d1i = -sign * (x1r - x3r);
            const out = g * span * 4 + inner;
            br[out] = s0r + s1r;
            bi[out] = s0i + s1i;
            br[out + span] = d0r + d1r;
            bi[out + span] = d0i + d1i;
            br[out + 2 * span] = s0r - s1r;
            bi[out + 2 * span] = s0i - s1i;
            br[out + 3 * span] = d0r - d1r;
            bi[out + 3 * span] = d0i - d1i;
          }
        }
      } else {
        this.smallDft(radix, span, groups, stride, tc, ts, sign, ar, ai, br, bi);
      }
      [ar, br] = [br, ar];
      [ai, bi] = [bi, ai];
      span *= radix;
    }
    if (ar !== this.zr) {
      this.zr.set(ar);
      this.zi.set(ai);
    }
  }

  // Radix 3 and 5 by their roots' symmetry: y[k] and y[radix-k] share one cosine part.
  private smallDft(radix: number, span: number, groups: number, stride: number, tc: Float64Array, ts: Float64Array, sign: number, ar: Float64Array, ai: Float64Array, br: Float64Array, bi: Float64Array): void {
    const vr = this.vr;
    const vi = this.vi;
    for (let g = 0; g < groups; g += 1) {
      for (let inner = 0; inner < span; inner += 1) {
        const j = g * span + inner;
        vr[0] = ar[j];
        vi[0] = ai[j];
        for (let r = 1; r < radix; r += 1) {
          const t = (radix - 1) * inner + r - 1;
          const c = tc[t];
          const sn = sign * ts[t];
          const xr = ar[j + r * stride];
          const xi = ai[j + r * stride];
          vr[r] = xr * c - xi * sn;
          vi[r] = xr * sn + xi * c;
        }
        const out = g * span * radix + inner;
        if (radix === 3) {
          const sr = vr[1] + vr[2];
          const si = vi[1] + vi[2];
          const mr = vr[0] - 0.5 * sr;
          const mi = vi[0] - 0.5 * si;
          const ur = SIN_3 * (vr[1] - vr[2]);
          const ui = SIN_3 * (vi[1] - vi[2]);
          br[out] = vr[0] + sr;
          bi[out] = vi[0] + si;
          br[out + span] = mr + sign * ui;
          bi[out + span] = mi - sign * ur;
          br[out + 2 * span] = mr - sign * ui;
          bi[out + 2 * span] = mi + sign * ur;
        } else {
          const a1r = vr[1] + vr[4];
          const a1i = vi[1] + vi[4];
          const a2r = vr[2] + vr[3];
          const a2i = vi[2] + vi[3];
          const b1r = vr[1] - vr[4];
          const b1i = vi[1] - vi[4];
          const b2r = vr[2] - vr[3];
          const b2i = vi[2] - vi[3];
          const t1r = vr[0] + COS_5 * a1r + COS_25 * a2r;
          const t1i = vi[0] + COS_5 * a1i + COS_25 * a2i;
          const t2r = vr[0] + COS_25 * a1r + COS_5 * a2r;
          const t2i = vi[0] + COS_25 * a1i + COS_5 * a2i;
          const u1r = SIN_5 * b1r + SIN_25 * b2r;
          const u1i = SIN_5 * b1i + SIN_25 * b2i;
          const u2r = SIN_25 * b1r - SIN_5 * b2r;
          const u2i = SIN_25 * b1i - SIN_5 * b2i;
          br[out] = vr[0] + a1r + a2r;
          bi[out] = vi[0] + a1i + a2i;
          // y1 = t1 - i u1, y4 = t1 + i u1, y2 = t2 - i u2, y3 = t2 + i u2 (forward; i flips for the inverse).
          br[out + span] = t1r + sign * u1i;
          bi[out + span] = t1i - sign * u1r;
          br[out + 4 * span] = t1r - sign * u1i;
          bi[out + 4 * span] = t1i + sign * u1r;
          br[out + 2 * span] = t2r + sign * u2i;
          bi[out + 2 * span] = t2i - sign * u2r;
          br[out + 3 * span] = t2r - sign * u2i;
          bi[out + 3 * span] = t2i + sign * u2r;
        }
      }
    }
  }
}
