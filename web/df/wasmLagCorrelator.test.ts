import { describe, expect, it } from 'vitest';
import { echoKernelsWasm } from '../echoKernels.mjs';
import { TsLagCorrelator, type LagCorrelator } from './lagCorrelator';
import { LagFinder } from './lagFinder';
import { errorDb } from './testing/echoRoom';
import { talker } from './testing/threeClocks';
import { WasmLagCorrelator } from './wasmLagCorrelator';

const kernels = new WebAssembly.Module(echoKernelsWasm());
const W = 48_000;
const M = 4800;

// The long window holds the short one 1234 samples in, under a little noise of its own.
function windows(): { short: Float32Array; long: Float32Array } {
  const source = talker(2, 0.05, 3, [[0, 2]]);
  const noise = talker(2, 0.005, 4, [[0, 2]]);
  const long = Float32Array.from({ length: W + 2 * M }, (_, i) => source[i] + noise[i]);
  return { short: source.slice(1234, 1234 + W), long };
}

function readings(c: LagCorrelator, short: Float32Array, long: Float32Array) {
  const usable = c.correlate(short, long);
  const lags = [0, 1233, 1234, 1235, 2 * M];
  return { usable, peaks: Array.from(c.peaks).slice(0, (2 * M) / 4 + 1), diff: lags.map((l) => c.diffCorrelation(l)), rho: lags.map((l) => c.correlation(l)) };
}

describe('the compiled lag correlator against the TypeScript reference', () => {
  // Float32 transforms of 16384 points against Float64 ones; the full-rate sums run in double.
  it('gives the same correlation peaks within -80 dB and the same full-rate correlations within 1e-5', () => {
    const { short, long } = windows();
    const reference = readings(new TsLagCorrelator(W, M), short, long);
    const compiled = readings(new WasmLagCorrelator(kernels, W, M), short, long);
    expect(compiled.usable).toBe(reference.usable);
    expect(reference.usable).toBeGreaterThan(6000);
    expect(errorDb(compiled.peaks, reference.peaks)).toBeLessThan(-80);
    compiled.diff.forEach((d, i) => expect(Math.abs(d - reference.diff[i])).toBeLessThan(1e-5 * Math.abs(reference.diff[2])));
    compiled.rho.forEach((r, i) => expect(Math.abs(r - reference.rho[i])).toBeLessThan(1e-5));
    expect(reference.rho[2]).toBeGreaterThan(0.99);
  });

  it('answers a window quieter than the search takes as quiet, like the reference', () => {
    const { long } = windows();
    // Mean power 1e-8 against the floor of 1e-7.
    const short = new Float32Array(W).fill(1e-4);
    expect(new TsLagCorrelator(W, M).correlate(short, long)).toBe(-1);
    expect(new WasmLagCorrelator(kernels, W, M).correlate(short, long)).toBe(-1);
    expect(new WasmLagCorrelator(kernels, W, M).correlate(long.subarray(0, W), new Float32Array(W + 2 * M))).toBe(-1);
  });

  it('the lag finder with it measures the same position, peak and rho', () => {
    const { short, long } = windows();
    const compiled = new LagFinder(W, M, kernels).measure(short, long);
    const reference = new LagFinder(W, M).measure(short, long);
    expect(compiled.position).toBeCloseTo(reference.position, 3);
    expect(compiled.position).toBeCloseTo(1234, 0);
    expect(compiled.peak).toBeCloseTo(reference.peak, 4);
    expect(compiled.rho).toBeCloseTo(reference.rho, 5);
    expect(compiled.edge).toBe(reference.edge);
  });

  it('refuses windows longer than its transform and a second setup', () => {
    expect(() => new WasmLagCorrelator(kernels, 60_000, 4800)).toThrow('echo kernels: lag search refused (2)');
    const exports = new WebAssembly.Instance(kernels, {}).exports as { fft_init(n: number): number; lag_init(w: number, r: number): number };
    expect(exports.lag_init(W, M)).toBe(1);
    expect(exports.fft_init(16384)).toBe(0);
    expect(exports.lag_init(W, M)).toBe(0);
    expect(exports.lag_init(W, M)).toBe(1);
  });
});
