// The echo stage's WebAssembly (filter, band analysis, lag search, transforms), compiled from
// web/df/echoKernels.c by Debian's clang-16 for wasm32 with SIMD whenever the page is built, the
// tests run or a bench loads it; the bytes are kept under node_modules/.cache by the hash of the
// source and the flags, so a rerun compiles nothing.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, renameSync } from 'node:fs';
import { resolve } from 'node:path';
import { pid } from 'node:process';

const source = resolve(import.meta.dirname, 'df/echoKernels.c');
const cacheDir = resolve(import.meta.dirname, 'node_modules/.cache/echo-kernels');
const FLAGS = ['--target=wasm32', '-nostdlib', '-msimd128', '-mbulk-memory', '-O3', '-Wall', '-Wextra', '-Werror', '-Wl,--no-entry', '-Wl,--export-dynamic'];

/** The compiled module's bytes; throws with the compiler's message when it cannot be built. */
export function echoKernelsWasm() {
  const text = readFileSync(source);
  const key = createHash('sha256').update(text).update(FLAGS.join(' ')).digest('hex').slice(0, 16);
  const cached = resolve(cacheDir, `${key}.wasm`);
  if (!existsSync(cached)) {
    mkdirSync(cacheDir, { recursive: true });
    const partial = `${cached}.${pid}`;
    try {
      execFileSync('clang-16', [...FLAGS, '-o', partial, source], { stdio: ['ignore', 'ignore', 'pipe'] });
    } catch (error) {
      throw new Error(`echo kernels: clang-16 failed: ${error.stderr?.toString() || error.message}`, { cause: error });
    }
    renameSync(partial, cached);
  }
  return readFileSync(cached);
}
