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

export class RealFft {
  readonly n: number;
  private readonly half: number;
  private readonly factors: number[];
  private readonly cos: Float64Array;
  private readonly sin: Float64Array;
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
    this.cos = new Float64Array(h);
    this.sin = new Float64Array(h);
    for (let k = 0; k < h; k += 1) {
      this.cos[k] = Math.cos((2 * Math.PI * k) / h);
      this.sin[k] = -Math.sin((2 * Math.PI * k) / h);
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

  // Stockham autosort over zr/zi, result back in zr/zi.
  private complex(inverse: boolean): void {
    const n = this.half;
    const sign = inverse ? -1 : 1;
    let ar = this.zr;
    let ai = this.zi;
    let br = this.tr;
    let bi = this.ti;
    let span = 1;
    const vr = this.vr;
    const vi = this.vi;
    for (const radix of this.factors) {
      const stride = n / radix;
      const twiddleStep = n / (span * radix);
      for (let j = 0; j < stride; j += 1) {
        const inner = j % span;
        for (let r = 0; r < radix; r += 1) {
          const xr = ar[j + r * stride];
          const xi = ai[j + r * stride];
          const t = (inner * r * twiddleStep) % n;
          const c = this.cos[t];
          const s = sign * this.sin[t];
          vr[r] = xr * c - xi * s;
          vi[r] = xr * s + xi * c;
        }
        const out = (j - inner) * radix + inner;
        const unit = n / radix;
        for (let k = 0; k < radix; k += 1) {
          let sr = 0;
          let si = 0;
          for (let r = 0; r < radix; r += 1) {
            const t = ((r * k) % radix) * unit;
            const c = this.cos[t];
            const s = sign * this.sin[t];
            sr += vr[r] * c - vi[r] * s;
            si += vr[r] * s + vi[r] * c;
          }
          br[out + k * span] = sr;
          bi[out + k * span] = si;
        }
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
}
