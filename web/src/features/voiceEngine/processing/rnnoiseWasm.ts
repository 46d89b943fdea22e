// The RNNoise WebAssembly, fetched same-origin and accepted only when its length and SHA-256 match
// the build pinned when the page was built.

import { z } from 'zod';
import { sha256Hex } from './sha256Hex';

declare const __QUORIN_RNNOISE__: unknown;

const pinSchema = z.object({ url: z.string(), length: z.number().int().positive(), sha256: z.string().regex(/^[0-9a-f]{64}$/) });
export const rnnoiseAssetsSchema = z.object({ worklet: z.string(), scalar: pinSchema, simd: pinSchema });
export type RnnoisePin = z.infer<typeof pinSchema>;

export const RNNOISE_ASSETS = rnnoiseAssetsSchema.parse(__QUORIN_RNNOISE__);
const FETCH_TIMEOUT_MS = 15_000;

// A minimal module using one SIMD instruction; it validates only where SIMD runs.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

export interface RnnoiseWasmOptions {
  simd?: boolean;
  fetch?: typeof fetch;
  pins?: { scalar: RnnoisePin; simd: RnnoisePin };
}

export async function loadRnnoiseWasm(signal?: AbortSignal, options: RnnoiseWasmOptions = {}): Promise<ArrayBuffer> {
  const pins = options.pins ?? RNNOISE_ASSETS;
  const simd = options.simd ?? WebAssembly.validate(SIMD_PROBE);
  const pin = simd ? pins.simd : pins.scalar;
  const controller = new AbortController();
  const abort = () => controller.abort(signal?.reason);
  if (signal?.aborted) abort();
  signal?.addEventListener('abort', abort, { once: true });
  const timer = setTimeout(() => controller.abort(new DOMException('rnnoise: wasm download timed out', 'TimeoutError')), FETCH_TIMEOUT_MS);
  try {
    const response = await (options.fetch ?? fetch)(pin.url, { credentials: 'same-origin', signal: controller.signal });
    if (!response.ok) throw new Error(`rnnoise: wasm HTTP ${response.status}`);
    const declared = Number(response.headers.get('content-length'));
    if (Number.isFinite(declared) && declared > pin.length) throw new Error(`rnnoise: wasm is ${declared} bytes, expected ${pin.length}`);
    const buffer = new Uint8Array(pin.length);
    let got = 0;
    const reader = response.body?.getReader();
    if (!reader) throw new Error(`rnnoise: wasm is 0 bytes, expected ${pin.length}`);
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (got + value.length > pin.length) {
        await reader.cancel().catch(() => undefined);
        throw new Error('rnnoise: wasm is larger than pinned');
      }
      buffer.set(value, got);
      got += value.length;
    }
    if (got !== pin.length) throw new Error(`rnnoise: wasm is ${got} bytes, expected ${pin.length}`);
    if (!crypto?.subtle) throw new Error('rnnoise: wasm SHA-256 does not match the pinned build');
    const digest = await sha256Hex(crypto.subtle, buffer);
    if (digest !== pin.sha256) throw new Error('rnnoise: wasm SHA-256 does not match the pinned build');
    return buffer.buffer;
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener('abort', abort);
  }
}
