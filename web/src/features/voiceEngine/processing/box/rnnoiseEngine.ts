// The worker's own RNNoise: the pinned WebAssembly build instantiated with the three imports it
// needs, fed whole 480-sample frames in 16-bit scale.

import { FrameCollector, MODEL_FRAME, type WorkerEngine } from './workerEngine';

interface RnnoiseExports {
  memory: WebAssembly.Memory;
  malloc(size: number): number;
  free(ptr: number): void;
  rnnoise_create(model: number): number;
  rnnoise_destroy(state: number): void;
  rnnoise_get_frame_size?(): number;
  rnnoise_process_frame(state: number, out: number, input: number): number;
  __wasm_call_ctors?(): void;
  emscripten_stack_init?(): void;
}

const SCALE = 32768;

export async function createRnnoiseEngine(bytes: ArrayBuffer | Uint8Array): Promise<WorkerEngine> {
  let memory: WebAssembly.Memory | null = null;
  const source = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const module = await WebAssembly.compile(source as Uint8Array<ArrayBuffer>);
  const instance = await WebAssembly.instantiate(module, {
    env: {
      emscripten_memcpy_big: (dest: number, src: number, n: number) => {
        if (memory) new Uint8Array(memory.buffer).copyWithin(dest, src, src + n);
      },
      // The heap is sized for one state and one frame; growth would detach the views.
      emscripten_resize_heap: () => 0,
      __assert_fail: (_c: number, _f: number, line: number) => {
        throw new Error(`rnnoise wasm assertion failed (line ${line})`);
      },
    },
  });
  const rn = instance.exports as unknown as RnnoiseExports;
  memory = rn.memory;
  rn.emscripten_stack_init?.();
  rn.__wasm_call_ctors?.();
  const frameSize = rn.rnnoise_get_frame_size?.() ?? MODEL_FRAME;
  if (frameSize !== MODEL_FRAME) throw new Error(`rnnoise: кадр модели ${frameSize}, ждали ${MODEL_FRAME}`);
  let state = rn.rnnoise_create(0);
  if (!state) throw new Error('rnnoise_create returned null');
  const buffer = rn.malloc(MODEL_FRAME * 4);
  if (!buffer) {
    rn.rnnoise_destroy(state);
    throw new Error('rnnoise: out of wasm memory');
  }
  const collector = new FrameCollector();
  let alive = true;

  const frame = (buf: Float32Array) => {
    const heap = new Float32Array(rn.memory.buffer, buffer, MODEL_FRAME);
    for (let i = 0; i < MODEL_FRAME; i += 1) {
      const x = buf[i];
      heap[i] = Number.isFinite(x) ? x * SCALE : 0;
    }
    rn.rnnoise_process_frame(state, buffer, buffer);
    for (let i = 0; i < MODEL_FRAME; i += 1) buf[i] = heap[i] / SCALE;
  };

  return {
    kind: 'rnnoise',
    process(samples) {
      if (!alive) throw new Error('rnnoise: engine is unavailable');
      return collector.run(samples, frame);
    },
    reset() {
      if (!alive) return;
      collector.drop();
      rn.rnnoise_destroy(state);
      state = rn.rnnoise_create(0);
      if (!state) {
        alive = false;
        throw new Error('rnnoise_create returned null after input gap');
      }
    },
    destroy() {
      if (!alive) return;
      alive = false;
      rn.rnnoise_destroy(state);
      rn.free(buffer);
    },
  };
}
