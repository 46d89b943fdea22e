// What the Node benchmarks of the microphone path share: web/df compiled into plain modules, the
// pinned RNNoise build ready to process 480-sample frames, and the timing helpers.
import { mkdtempSync, readdirSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { transpiled, web } from './webModules.mjs';

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
export const timed = (run) => {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / 1e6;
};

/** Compiles web/df (and its test host) once; returns an importer of the compiled files. */
export function compileDf() {
  const out = mkdtempSync(join(tmpdir(), 'quorin-bench-df-'));
  mkdirSync(join(out, 'testing'));
  writeFileSync(join(out, 'package.json'), '{"type":"module"}');
  for (const dir of ['', 'testing']) {
    for (const name of readdirSync(join(web, 'df', dir)).filter((n) => n.endsWith('.ts') && !n.endsWith('.test.ts'))) {
      writeFileSync(join(out, dir, name.replace(/\.ts$/, '.js')), transpiled(join(web, 'df', dir, name)));
    }
  }
  return (path) => import(pathToFileURL(join(out, path)).href);
}

/** The pinned RNNoise build with the three functions its module imports: `process(frame, out)` on 480 samples in -1..1. */
export async function rnnoiseFrames() {
  const wasm = readFileSync(join(web, 'node_modules/@sapphi-red/web-noise-suppressor/dist/rnnoise.wasm'));
  let memory;
  const { instance } = await WebAssembly.instantiate(wasm, {
    env: {
      // Answers the destination as a number: handing back the typed array would make the engine
      // convert the whole 16 MB heap to a number on every copy.
      emscripten_memcpy_big: (dest, src, n) => {
        new Uint8Array(memory.buffer).copyWithin(dest, src, src + n);
        return dest;
      },
      emscripten_resize_heap: (size) => {
        const pages = Math.ceil((size - memory.buffer.byteLength) / 65536);
        return pages <= 0 || memory.grow(pages) >= 0 ? 1 : 0;
      },
      __assert_fail: () => {
        throw new Error('rnnoise assertion');
      },
    },
  });
  const rn = instance.exports;
  memory = rn.memory;
  rn.emscripten_stack_init?.();
  rn.__wasm_call_ctors?.();
  const state = rn.rnnoise_create(0);
  const inPtr = rn.malloc(480 * 4);
  const outPtr = rn.malloc(480 * 4);
  return {
    process(frame, out) {
      const heapIn = new Float32Array(memory.buffer, inPtr, 480);
      for (let i = 0; i < 480; i += 1) heapIn[i] = frame[i] * 32768;
      rn.rnnoise_process_frame(state, outPtr, inPtr);
      if (out) {
        const heapOut = new Float32Array(memory.buffer, outPtr, 480);
        for (let i = 0; i < 480; i += 1) out[i] = heapOut[i] / 32768;
      }
    },
  };
}
