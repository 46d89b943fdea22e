// The real transform's compiled twin (echoKernels.c) for the restorer's synthesis: the
// same surface as RealFft, the data copied through the instance's Float32 buffers.

import { RealFft } from './realFft.js';

type Spectrum = Float64Array | Float32Array;

/** What the echo stage's parts use of a transform. */
export interface Fft {
  readonly n: number;
  forward(signal: ArrayLike<number>, re: Spectrum, im: Spectrum): void;
  inverse(re: ArrayLike<number>, im: ArrayLike<number>, signal: Spectrum): void;
}

interface Kernels {
  memory: WebAssembly.Memory;
  fft_init(n: number): number;
  fft_forward(): void;
  fft_inverse(): void;
  fft_signal(): number;
  fft_re(): number;
  fft_im(): number;
}

export class WasmRealFft implements Fft {
  readonly n: number;
  private readonly k: Kernels;
  private readonly signal: Float32Array;
  private readonly re: Float32Array;
  private readonly im: Float32Array;

  /** Throws when the module does not instantiate or refuses the length. */
  constructor(module: WebAssembly.Module, n: number) {
    this.k = new WebAssembly.Instance(module, {}).exports as unknown as Kernels;
    const status = this.k.fft_init(n);
    if (status !== 0) throw new Error(`echo kernels: transform of ${n} refused (${status})`);
    this.n = n;
    const view = (ptr: number, length: number) => new Float32Array(this.k.memory.buffer, ptr, length);
    this.signal = view(this.k.fft_signal(), n);
    this.re = view(this.k.fft_re(), n / 2 + 1);
    this.im = view(this.k.fft_im(), n / 2 + 1);
  }

  forward(signal: ArrayLike<number>, re: Spectrum, im: Spectrum): void {
    copyInto(this.signal, signal);
    this.k.fft_forward();
    re.set(this.re);
    im.set(this.im);
  }

  inverse(re: ArrayLike<number>, im: ArrayLike<number>, signal: Spectrum): void {
    copyInto(this.re, re);
    copyInto(this.im, im);
    this.k.fft_inverse();
    signal.set(this.signal);
  }
}

function copyInto(to: Float32Array, from: ArrayLike<number>): void {
  for (let i = 0; i < to.length; i += 1) to[i] = from[i];
}

/** The compiled transform where the module gives one; the TypeScript one otherwise. */
export function realFft(n: number, kernels: WebAssembly.Module | null): Fft {
  if (kernels) {
    try {
      return new WasmRealFft(kernels, n);
    } catch {
      // The reference transform does the work.
    }
  }
  return new RealFft(n);
}
