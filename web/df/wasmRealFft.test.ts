import { describe, expect, it } from 'vitest';
import { echoKernelsWasm } from '../echoKernels.mjs';
import { RealFft } from './realFft';
import { noise } from './testing/signals';
import { WasmRealFft, realFft } from './wasmRealFft';

const kernels = new WebAssembly.Module(echoKernelsWasm());

const worst = (a: ArrayLike<number>, b: ArrayLike<number>) => {
  let most = 0;
  for (let i = 0; i < b.length; i += 1) most = Math.max(most, Math.abs(a[i] - b[i]));
  return most;
};

describe('the compiled real transform against the TypeScript one', () => {
  // 6, 24 and 30 take only the one-lane butterflies; 480, 960 and 16384 the four-lane ones and
  // the transposed first stage as well.
  it.each([6, 24, 30, 480, 960, 16384])('agrees to Float32 rounding and inverts at %i points', (n) => {
    const x = noise(n, 0.3, n);
    const bins = n / 2 + 1;
    const spectra = [new Float64Array(bins), new Float64Array(bins), new Float64Array(bins), new Float64Array(bins)];
    new RealFft(n).forward(x, spectra[0], spectra[1]);
    const compiled = new WasmRealFft(kernels, n);
    compiled.forward(x, spectra[2], spectra[3]);
    // Bins grow as sqrt(n) times the RMS; Float32 rounding stays some 120 dB under them.
    const scale = 0.3 * Math.sqrt(n);
    expect(worst(spectra[2], spectra[0]) / scale).toBeLessThan(1e-5);
    expect(worst(spectra[3], spectra[1]) / scale).toBeLessThan(1e-5);
    const back = new Float64Array(n);
    compiled.inverse(spectra[2], spectra[3], back);
    expect(worst(back, x)).toBeLessThan(1e-5);
  });

  it('refuses a length it cannot take as the TypeScript one does', () => {
    expect(() => new WasmRealFft(kernels, 14)).toThrow('echo kernels: transform of 14 refused (2)');
    expect(() => realFft(14, kernels)).toThrow('RealFft: длина 14 не раскладывается на 2, 3, 5');
  });

  it('falls back to the TypeScript transform without a module or where it does not instantiate', () => {
    const needsImport = new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 2, 7, 1, 1, 109, 1, 102, 0, 0]));
    expect(realFft(960, kernels)).toBeInstanceOf(WasmRealFft);
    expect(realFft(960, needsImport)).toBeInstanceOf(RealFft);
    expect(realFft(960, null)).toBeInstanceOf(RealFft);
  });
});
