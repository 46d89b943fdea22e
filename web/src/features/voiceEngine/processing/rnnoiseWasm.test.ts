import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { readyWorklet } from '../../../../rnnoiseAssets';
import { RNNOISE_ASSETS, loadRnnoiseWasm } from './rnnoiseWasm';

const packageDist = join(import.meta.dirname, '../../../../node_modules/@sapphi-red/web-noise-suppressor/dist');
const real = new Uint8Array(readFileSync(join(packageDist, 'rnnoise.wasm')));
const pin = { url: '/assets/rnnoise.wasm', length: real.length, sha256: createHash('sha256').update(real).digest('hex') };
const pins = { scalar: pin, simd: pin };

const serve = (body: Uint8Array, init: ResponseInit = {}, declared?: number): typeof fetch =>
  (async () =>
    new Response(body as Uint8Array<ArrayBuffer>, {
      ...init,
      headers: declared === undefined ? {} : { 'Content-Length': String(declared) },
    })) as typeof fetch;

describe('RNNoise WebAssembly pin', () => {
  it('pins both builds by length and SHA-256 of the package files at build time', () => {
    expect(RNNOISE_ASSETS.scalar.length).toBe(real.length);
    expect(RNNOISE_ASSETS.scalar.sha256).toBe(pin.sha256);
    expect(RNNOISE_ASSETS.worklet).toMatch(/^\/assets\/worklet-ready-0\.3\.5-[0-9a-f]{8}\.js$/);
  });

  it('adds the readiness handshake to the package worklet', () => {
    const worklet = readyWorklet();
    expect(worklet).toContain('type:"QUOVAL_READY"');
    expect(worklet).toContain('type:"QUOVAL_INIT_FAILED"');
    expect(worklet).toContain('registerProcessor(Se,fe)');
  });

  it('accepts the pinned build', async () => {
    const bytes = await loadRnnoiseWasm(undefined, { simd: false, fetch: serve(real), pins });
    expect(new Uint8Array(bytes).length).toBe(real.length);
  });

  const tampered = real.slice();
  tampered[100] ^= 1;
  it.each([
    ['a failed answer', serve(real, { status: 503 }), 'rnnoise: wasm HTTP 503'],
    ['a declared length above the pin', serve(real, {}, real.length + 1), `rnnoise: wasm is ${real.length + 1} bytes, expected ${real.length}`],
    ['a body past the pin', serve(new Uint8Array([...real, 0])), 'rnnoise: wasm is larger than pinned'],
    ['a short body', serve(real.subarray(0, 1000)), `rnnoise: wasm is 1000 bytes, expected ${real.length}`],
    ['a different digest', serve(tampered), 'rnnoise: wasm SHA-256 does not match the pinned build'],
  ])('refuses %s', async (_, fetcher, message) => {
    await expect(loadRnnoiseWasm(undefined, { simd: false, fetch: fetcher, pins })).rejects.toThrow(message);
  });
});
