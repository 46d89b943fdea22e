// DeepFilterNet3 as an audio worklet processor: it reports readiness and failure, keeps a constant
// delay instead of emitting gaps, pools model states instead of re-creating them (a state costs
// half a second on the audio thread and memory that never returns), and washes a reused state.

import './scopeShims.js';
import { ProcessorBase, registerProcessor, type Block, type ProcessorOptions } from './workletScope.js';

export const DF_POST_FILTER_BETA = 0.02;
export const DF_FRAME = 480;
export const DF_WASH_FRAMES = 5;
export const DF_STATES_PER_SCOPE = 2;
const RING = 8192;
const DEFAULT_LEVEL = 50;

interface Engine {
  memory: WebAssembly.Memory;
  __wbindgen_malloc(size: number, align: number): number;
  df_create(modelPtr: number, modelLength: number, attenuationDb: number): number;
  df_get_frame_length(handle: number): number;
  df_process_frame(handle: number, inputPtr: number, outputPtr: number): number;
  df_set_atten_lim(handle: number, db: number): void;
  df_set_post_filter_beta(handle: number, beta: number): void;
}

// Scope-wide: one engine instance, its frame buffers, the pool of paused states, the count created.
let engine: Engine | null = null;
let framePtrs: [number, number] = [0, 0];
const pool: number[] = [];
let created = 0;

function engineFrom(module: unknown): Engine {
  if (engine) return engine;
  if (!(module instanceof WebAssembly.Module)) throw new Error('DeepFilter engine module is missing');
  const exports = new WebAssembly.Instance(module, {}).exports as unknown as Engine;
  framePtrs = [exports.__wbindgen_malloc(DF_FRAME * 4, 4), exports.__wbindgen_malloc(DF_FRAME * 4, 4)];
  engine = exports;
  return exports;
}

function createState(e: Engine, modelBytes: unknown, level: number): number {
  if (!(modelBytes instanceof Uint8Array) || modelBytes.length === 0) throw new Error('DeepFilter model bytes are missing');
  const ptr = e.__wbindgen_malloc(modelBytes.length, 1);
  new Uint8Array(e.memory.buffer, ptr, modelBytes.length).set(modelBytes);
  return e.df_create(ptr, modelBytes.length, level);
}

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

class Ring {
  private readonly data = new Float32Array(RING);
  private read = 0;
  length = 0;

  push(samples: ArrayLike<number>): void {
    for (let i = 0; i < samples.length; i += 1) {
      this.data[(this.read + this.length) % RING] = samples[i];
      this.length += 1;
    }
  }

  pushZeros(n: number): void {
    for (let i = 0; i < n; i += 1) {
      this.data[(this.read + this.length) % RING] = 0;
      this.length += 1;
    }
  }

  take(into: Float32Array, n: number): void {
    for (let i = 0; i < n; i += 1) {
      into[i] = this.data[this.read];
      this.read = (this.read + 1) % RING;
    }
    this.length -= n;
  }

  clear(): void {
    this.read = 0;
    this.length = 0;
  }
}

export class DeepFilterAudioProcessor extends ProcessorBase {
  private dfModel: { handle: number; frameLength: number } | null = null;
  private readonly input = new Ring();
  private readonly output = new Ring();
  private bypass = false;
  private released = false;
  private isInitialized = false;
  private modelHealthy = false;
  private readonly work = new Float32Array(DF_FRAME);
  private readonly chunk = new Float32Array(RING);
  private quantum = 0;

  constructor(options?: ProcessorOptions) {
    super();
    // First, so that even a node whose model fails hears the release.
    this.port.onmessage = (event) => this.onMessage(event.data);
    const o = options?.processorOptions ?? {};
    const level = typeof o.suppressionLevel === 'number' && Number.isFinite(o.suppressionLevel) ? o.suppressionLevel : DEFAULT_LEVEL;
    try {
      const e = engineFrom(o.wasmModule);
      const pooled = pool.length > 0;
      let handle: number;
      if (pooled) {
        handle = pool.pop() as number;
      } else {
        if (created >= DF_STATES_PER_SCOPE) throw new Error('DeepFilter model state budget exhausted');
        created += 1;
        handle = createState(e, o.modelBytes, level);
      }
      e.df_set_post_filter_beta(handle, DF_POST_FILTER_BETA);
      const frameLength = e.df_get_frame_length(handle);
      if (frameLength !== DF_FRAME) throw new Error('DeepFilter model has an unsupported frame length');
      this.dfModel = { handle, frameLength };
      if (pooled) {
        // A reused state must not carry a slice of the previous stream into the first word.
        e.df_set_atten_lim(handle, level);
        this.work.fill(0);
        for (let k = 0; k < DF_WASH_FRAMES; k += 1) this.runFrame(e, this.work);
      }
      this.isInitialized = true;
      this.modelHealthy = true;
      this.port.postMessage({ type: 'QUOVAL_READY', frameLength, pooled });
    } catch (error) {
      this.isInitialized = false;
      this.modelHealthy = false;
      this.dfModel = null;
      console.error('Failed to initialize DeepFilter in AudioWorklet:', error);
      const text = error instanceof Error ? (error.stack ?? error.message) : String(error);
      this.port.postMessage({ type: 'QUOVAL_INIT_FAILED', error: text });
    }
  }

  process(inputs: Block, outputs: Block): boolean {
    if (this.released) return false;
    if (this.isInitialized && !this.modelHealthy) throw new Error('DeepFilter model state is unavailable');
    const block = inputs[0]?.[0];
    if (!block) return true;
    const channels = outputs[0] ?? [];
    const e = engine;
    if (!this.isInitialized || !this.dfModel || this.bypass || !e) {
      for (const channel of channels) channel.set(block.subarray(0, channel.length));
      return true;
    }
    const n = block.length;
    if (n !== this.quantum) {
      const g = gcd(n, DF_FRAME);
      const waiting = this.input.length;
      this.output.clear();
      this.output.pushZeros(DF_FRAME - g - (waiting - (waiting % g)));
      this.quantum = n;
    }
    this.input.push(block);
    try {
      while (this.input.length >= DF_FRAME) {
        this.input.take(this.work, DF_FRAME);
        this.output.push(this.runFrame(e, this.work));
      }
    } catch (error) {
      // Quarantined for good: never pooled, never turned into silence.
      this.modelHealthy = false;
      throw error;
    }
    const give = Math.min(n, this.output.length);
    this.output.take(this.chunk, give);
    if (give < n) {
      this.chunk.fill(0, give, n);
      this.quantum = 0;
    }
    for (const channel of channels) channel.set(this.chunk.subarray(0, channel.length));
    return true;
  }

  private runFrame(e: Engine, frame: Float32Array): Float32Array {
    const model = this.dfModel as { handle: number };
    const [inPtr, outPtr] = framePtrs;
    new Float32Array(e.memory.buffer, inPtr, DF_FRAME).set(frame);
    e.df_process_frame(model.handle, inPtr, outPtr);
    const result = new Float32Array(e.memory.buffer, outPtr, DF_FRAME);
    if (result.length !== DF_FRAME) throw new Error('DeepFilter model returned an invalid frame');
    for (let i = 0; i < DF_FRAME; i += 1) {
      if (!Number.isFinite(result[i])) throw new Error('DeepFilter model returned non-finite PCM');
    }
    frame.set(result);
    return frame;
  }

  private onMessage(data: unknown): void {
    if (!data || typeof data !== 'object') return;
    const m = data as { type?: unknown; value?: unknown };
    switch (m.type) {
      case 'QUOVAL_RELEASE': {
        if (this.released) return;
        this.released = true;
        const pooled = this.dfModel !== null && this.modelHealthy;
        if (pooled) pool.push((this.dfModel as { handle: number }).handle);
        this.dfModel = null;
        this.port.postMessage({ type: 'QUOVAL_RELEASED', pooled });
        return;
      }
      case 'QUOVAL_RESET':
        this.input.clear();
        this.quantum = 0;
        return;
      case 'SET_SUPPRESSION_LEVEL':
        if (!this.dfModel || !this.modelHealthy || !engine) return;
        if (typeof m.value !== 'number' || !Number.isFinite(m.value)) return;
        try {
          engine.df_set_atten_lim(this.dfModel.handle, Math.min(100, Math.max(0, Math.floor(m.value))));
        } catch {
          this.modelHealthy = false;
        }
        return;
      case 'SET_BYPASS':
        if (typeof m.value !== 'boolean' || m.value === this.bypass) return;
        this.bypass = m.value;
        this.input.clear();
        this.quantum = 0;
        return;
    }
  }
}

registerProcessor('deepfilter-audio-processor', DeepFilterAudioProcessor);
