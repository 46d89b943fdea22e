// The echo filter's compiled twin (echoKernels.c): the same surface as KalmanEchoFilter, its
// state and outputs in the instance's memory as Float32. Each filter has an instance of its own.

import { ECHO_BINS, ECHO_BLOCK, type EchoFilterSettings } from './kalmanEchoFilter.js';

type Samples = Float32Array | Float64Array;

/** What the restorer uses of a filter: either this one or the reference. */
export interface EchoFilter {
  readonly kind: 'wasm' | 'ts';
  readonly partitions: number;
  readonly phi: Samples;
  readonly predictedResidual: Samples;
  readonly errorPower: Samples;
  readonly y: Samples;
  readonly e: Samples;
  readonly eb: Samples;
  readonly blocks: number;
  readonly copies: number;
  readonly idleBlocks: number;
  reset(): void;
  flushFar(): void;
  skip(far: ArrayLike<number>): void;
  process(near: ArrayLike<number>, far: ArrayLike<number>): void;
}

interface Kernels {
  memory: WebAssembly.Memory;
  echo_init(partitions: number, transition: number, p0: number, backgroundStep: number, idle: number): number;
  echo_reset(): void;
  echo_flush_far(): void;
  echo_process(): void;
  echo_skip(): void;
  echo_counts(): number;
  echo_near(): number;
  echo_far(): number;
  echo_y(): number;
  echo_e(): number;
  echo_eb(): number;
  echo_phi(): number;
  echo_predicted_residual(): number;
  echo_error_power(): number;
}

export class WasmEchoFilter implements EchoFilter {
  readonly kind = 'wasm';
  readonly partitions: number;
  readonly phi: Float32Array;
  readonly predictedResidual: Float32Array;
  readonly errorPower: Float32Array;
  readonly y: Float32Array;
  readonly e: Float32Array;
  readonly eb: Float32Array;
  private readonly k: Kernels;
  private readonly near: Float32Array;
  private readonly far: Float32Array;
  private readonly counts: Int32Array;

  /** Throws when the module does not instantiate or refuses the settings; the caller falls back.
   * Given an instance, the filter is that instance's one (its band analysis reads it there). */
  constructor(source: WebAssembly.Module | WebAssembly.Instance, settings: EchoFilterSettings = {}) {
    const instance = source instanceof WebAssembly.Instance ? source : new WebAssembly.Instance(source, {});
    this.k = instance.exports as unknown as Kernels;
    this.partitions = Math.max(1, Math.round(settings.partitions ?? 26));
    const status = this.k.echo_init(this.partitions, settings.transition ?? 0.9999, settings.p0 ?? 0.25, settings.backgroundStep ?? 0.5, (settings.idle ?? true) ? 1 : 0);
    if (status !== 0) throw new Error(`echo kernels: init refused (${status})`);
    // Memory grows only in echo_init, so these views stay valid.
    const view = (ptr: number, length: number) => new Float32Array(this.k.memory.buffer, ptr, length);
    this.near = view(this.k.echo_near(), ECHO_BLOCK);
    this.far = view(this.k.echo_far(), ECHO_BLOCK);
    this.y = view(this.k.echo_y(), ECHO_BLOCK);
    this.e = view(this.k.echo_e(), ECHO_BLOCK);
    this.eb = view(this.k.echo_eb(), ECHO_BLOCK);
    this.phi = view(this.k.echo_phi(), ECHO_BINS);
    this.predictedResidual = view(this.k.echo_predicted_residual(), ECHO_BINS);
    this.errorPower = view(this.k.echo_error_power(), ECHO_BINS);
    this.counts = new Int32Array(this.k.memory.buffer, this.k.echo_counts(), 3);
  }

  get blocks(): number {
    this.k.echo_counts();
    return this.counts[0];
  }

  get copies(): number {
    this.k.echo_counts();
    return this.counts[1];
  }

  get idleBlocks(): number {
    this.k.echo_counts();
    return this.counts[2];
  }

  reset(): void {
    this.k.echo_reset();
  }

  flushFar(): void {
    this.k.echo_flush_far();
  }

  skip(far: ArrayLike<number>): void {
    this.far.set(far);
    this.k.echo_skip();
  }

  process(near: ArrayLike<number>, far: ArrayLike<number>): void {
    this.near.set(near);
    this.far.set(far);
    this.k.echo_process();
  }
}
