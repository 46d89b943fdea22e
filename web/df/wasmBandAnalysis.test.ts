import { describe, expect, it } from 'vitest';
import { echoKernelsWasm } from '../echoKernels.mjs';
import { bandLayout, sqrtHann, TsBandAnalysis, type BandAnalysis } from './bandAnalysis';
import { ECHO_BLOCK } from './kalmanEchoFilter';
import { errorDb, room } from './testing/echoRoom';
import { WasmBandAnalysis } from './wasmBandAnalysis';

const kernels = new WebAssembly.Module(echoKernelsWasm());
const layout = bandLayout();
const FIGURES = ['q', 'Pd', 'Py', 'Pe', 'Pa', 'Pb', 'Nf', 'Na', 'expl', 'explFast'] as const;

/** Every figure of every block in a row, and the far power answers. */
function run(analysis: BandAnalysis, scene: { near: Float32Array; far: Float32Array }) {
  const browser = new Float32Array(ECHO_BLOCK);
  const rows = Object.fromEntries(FIGURES.map((f) => [f, [] as number[]])) as Record<(typeof FIGURES)[number], number[]>;
  const farMeans: number[] = [];
  const blocks = Math.floor(scene.near.length / ECHO_BLOCK);
  for (let k = 0; k < blocks; k += 1) {
    const at = k * ECHO_BLOCK;
    const raw = scene.near.subarray(at, at + ECHO_BLOCK);
    // The browser's output: the raw capture at half level, dropping out for a while, with a stray NaN.
    for (let i = 0; i < ECHO_BLOCK; i += 1) browser[i] = k >= 300 && k < 340 ? 0 : 0.5 * raw[i];
    if (k === 500) browser[7] = Number.NaN;
    if (k === 600) analysis.clearHistories();
    analysis.block(raw, browser, scene.far.subarray(at, at + ECHO_BLOCK));
    farMeans.push(analysis.analyse(0.6));
    for (const f of FIGURES) rows[f].push(...analysis[f]);
  }
  return { rows, farMeans };
}

describe('the compiled band analysis against the TypeScript reference', () => {
  // Float32 spectra against Float64 ones: powers and floors part by rounding only (some 100 dB
  // down); the shares are ratios of smoothed figures and part a little more.
  it('gives every band figure within its stated error over talk, double talk, silence, a drop-out and cleared histories', () => {
    const scene = room(10);
    const settings = { partitions: 26 };
    const reference = run(new TsBandAnalysis(settings, layout.ofBin, layout.count), scene);
    const compiled = run(new WasmBandAnalysis(kernels, settings, layout.ofBin, layout.count, sqrtHann(2 * ECHO_BLOCK)), scene);
    for (const f of FIGURES) expect(errorDb(compiled.rows[f], reference.rows[f]), f).toBeLessThan(-80);
    // Both sum the same Float32 far samples in double.
    expect(compiled.farMeans).toEqual(reference.farMeans);
    expect(Math.max(...reference.rows.Py)).toBeGreaterThan(0);
  });

  it('refuses a band layout it cannot hold', () => {
    const settings = { partitions: 4 };
    expect(() => new WasmBandAnalysis(kernels, settings, layout.ofBin, 33, sqrtHann(2 * ECHO_BLOCK))).toThrow('echo kernels: band analysis refused (2)');
    // A bin naming a band past the count.
    expect(() => new WasmBandAnalysis(kernels, settings, layout.ofBin, layout.count - 1, sqrtHann(2 * ECHO_BLOCK))).toThrow('echo kernels: band analysis refused (2)');
    const exports = new WebAssembly.Instance(kernels, {}).exports as { rest_init(bands: number): number };
    expect(exports.rest_init(layout.count)).toBe(1);
  });
});
