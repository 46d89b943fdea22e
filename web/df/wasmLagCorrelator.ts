// The lag search's compiled twin (echoKernels.c): the windows are copied into the instance's
// Float32 buffers once per search, and everything per sample runs there.

import { BIN_FROM, BIN_TO, LAG_FFT, QUIET_POWER, type LagCorrelator } from './lagCorrelator.js';

type Samples = Float32Array | Float64Array;

interface Kernels {
  memory: WebAssembly.Memory;
  fft_init(n: number): number;
  fft_signal(): number;
  lag_init(window: number, range: number): number;
  lag_short(): number;
  lag_long(): number;
  lag_correlate(quiet: number, from: number, to: number): number;
  lag_diff_correlation(lag: number): number;
  lag_correlation(lag: number): number;
}

export class WasmLagCorrelator implements LagCorrelator {
  readonly peaks: Float32Array;
  private readonly k: Kernels;
  private readonly short: Float32Array;
  private readonly long: Float32Array;

  /** Throws when the module does not instantiate or refuses the windows; the caller falls back. */
  constructor(module: WebAssembly.Module, window: number, range: number) {
    this.k = new WebAssembly.Instance(module, {}).exports as unknown as Kernels;
    const status = this.k.fft_init(LAG_FFT) || this.k.lag_init(window, range);
    if (status !== 0) throw new Error(`echo kernels: lag search refused (${status})`);
    const view = (ptr: number, length: number) => new Float32Array(this.k.memory.buffer, ptr, length);
    this.peaks = view(this.k.fft_signal(), LAG_FFT);
    this.short = view(this.k.lag_short(), window);
    this.long = view(this.k.lag_long(), window + 2 * range);
  }

  correlate(short: Samples, long: Samples): number {
    this.short.set(short.subarray(0, this.short.length));
    this.long.set(long.subarray(0, this.long.length));
    return this.k.lag_correlate(QUIET_POWER, BIN_FROM, BIN_TO);
  }

  diffCorrelation(lag: number): number {
    return this.k.lag_diff_correlation(lag);
  }

  correlation(lag: number): number {
    return this.k.lag_correlation(lag);
  }
}
