// The band analysis' compiled twin (echoKernels.c): the filter and the analysis share one
// instance, so the per-bin work never leaves its memory; the page reads the figures per band.

import type { BandAnalysis } from './bandAnalysis.js';
import { ECHO_BINS, ECHO_BLOCK, type EchoFilterSettings } from './kalmanEchoFilter.js';
import { WasmEchoFilter } from './wasmEchoFilter.js';

const MAX_BANDS = 32;

interface Kernels {
  memory: WebAssembly.Memory;
  rest_band_of_bin(): number;
  rest_window(): number;
  rest_browser(): number;
  rest_figures(): number;
  rest_far_mean(): number;
  rest_init(bands: number): number;
  rest_clear(): void;
  rest_block(): void;
  rest_analyse(fastAlpha: number): void;
}

export class WasmBandAnalysis implements BandAnalysis {
  readonly filter: WasmEchoFilter;
  readonly q: Float32Array;
  readonly Pd: Float32Array;
  readonly Py: Float32Array;
  readonly Pe: Float32Array;
  readonly Pa: Float32Array;
  readonly Pb: Float32Array;
  readonly Nf: Float32Array;
  readonly Na: Float32Array;
  readonly expl: Float32Array;
  readonly explFast: Float32Array;
  private readonly k: Kernels;
  private readonly browser: Float32Array;

  /** Throws when the module does not instantiate or refuses the layout; the caller falls back. */
  constructor(module: WebAssembly.Module, settings: EchoFilterSettings, ofBin: Int32Array, bands: number, window: ArrayLike<number>) {
    const instance = new WebAssembly.Instance(module, {});
    this.filter = new WasmEchoFilter(instance, settings);
    this.k = instance.exports as unknown as Kernels;
    const buffer = this.k.memory.buffer;
    new Int32Array(buffer, this.k.rest_band_of_bin(), ECHO_BINS).set(ofBin);
    new Float32Array(buffer, this.k.rest_window(), 2 * ECHO_BLOCK).set(window);
    const status = this.k.rest_init(bands);
    if (status !== 0) throw new Error(`echo kernels: band analysis refused (${status})`);
    this.browser = new Float32Array(buffer, this.k.rest_browser(), ECHO_BLOCK);
    const figures = this.k.rest_figures();
    const figure = (i: number) => new Float32Array(buffer, figures + 4 * MAX_BANDS * i, bands);
    [this.q, this.Pd, this.Py, this.Pe, this.Pa, this.Pb, this.Nf, this.Na, this.expl, this.explFast] = Array.from({ length: 10 }, (_, i) => figure(i));
  }

  clearHistories(): void {
    this.k.rest_clear();
  }

  block(raw: ArrayLike<number>, browser: ArrayLike<number>, far: ArrayLike<number>): void {
    this.filter.process(raw, far);
    this.browser.set(browser);
    this.k.rest_block();
  }

  analyse(fastAlpha: number): number {
    this.k.rest_analyse(fastAlpha);
    return this.k.rest_far_mean();
  }
}
