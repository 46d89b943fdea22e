import { describe, expect, it } from 'vitest';
import { echoKernelsWasm } from '../echoKernels.mjs';
import { EchoStage } from './echoStage';
import { ECHO_BLOCK, KalmanEchoFilter } from './kalmanEchoFilter';
import { errorDb, room } from './testing/echoRoom';
import { runScene, talker } from './testing/threeClocks';
import { WasmEchoFilter, type EchoFilter } from './wasmEchoFilter';

const RATE = 48_000;
const LONG = 120_000;
const kernels = new WebAssembly.Module(echoKernelsWasm());

function run(filter: EchoFilter, scene: { near: Float32Array; far: Float32Array }) {
  const blocks = Math.floor(scene.near.length / ECHO_BLOCK);
  const e = new Float32Array(blocks * ECHO_BLOCK);
  const y = new Float32Array(blocks * ECHO_BLOCK);
  const residual: number[] = [];
  for (let k = 0; k < blocks; k += 1) {
    const at = k * ECHO_BLOCK;
    filter.process(scene.near.subarray(at, at + ECHO_BLOCK), scene.far.subarray(at, at + ECHO_BLOCK));
    e.set(filter.e, at);
    y.set(filter.y, at);
    residual.push(Array.from(filter.predictedResidual).reduce((a, b) => a + b, 0));
  }
  return { e, y, residual, blocks: filter.blocks, copies: filter.copies, idleBlocks: filter.idleBlocks };
}

describe('the compiled echo filter against the TypeScript reference', () => {
  // The two part by Float32 rounding only (about 100 dB down here). A difference 70 dB below the
  // signal it rides on is far under what that signal masks (some 30 dB) and under a 16-bit
  // capture's own floor at speech levels: nothing anyone can hear. A 1 % change of one step
  // size already shows at -52 dB.
  it('gives the same echo estimate and error within -70 dB over talk, double talk, silence and a moved echo path', () => {
    const scene = room(10);
    const reference = run(new KalmanEchoFilter(), scene);
    const compiled = run(new WasmEchoFilter(kernels), scene);
    expect(errorDb(compiled.y, reference.y)).toBeLessThan(-70);
    expect(errorDb(compiled.e, reference.e)).toBeLessThan(-70);
    expect(errorDb(compiled.residual, reference.residual)).toBeLessThan(-70);
    expect([compiled.blocks, compiled.copies, compiled.idleBlocks]).toEqual([reference.blocks, reference.copies, reference.idleBlocks]);
    // The scene reaches both paths and the background copy.
    expect(reference.idleBlocks).toBeGreaterThan(0);
    expect(reference.copies).toBeGreaterThan(0);
  });

  it('matches after a reset, a flushed far history and skipped blocks', () => {
    const scene = room(3);
    const filters = [new KalmanEchoFilter({ partitions: 8 }), new WasmEchoFilter(kernels, { partitions: 8 })];
    const outputs = filters.map((filter) => {
      run(filter, scene);
      filter.reset();
      run(filter, scene);
      filter.flushFar();
      for (let k = 0; k < 5; k += 1) filter.skip(scene.far.subarray(k * ECHO_BLOCK, (k + 1) * ECHO_BLOCK));
      expect(Array.from(filter.e)).toEqual(new Array(ECHO_BLOCK).fill(0));
      return run(filter, scene);
    });
    expect(errorDb(outputs[1].e, outputs[0].e)).toBeLessThan(-70);
    expect(filters[1].partitions).toBe(8);
  });

  it('the echo stage with it restores the same output within -70 dB of the reference stage', () => {
    const near = talker(9, 0.05, 1, [[0, 3], [7, 9]]);
    const far = talker(9, 0.1, 2, [[3, 9]]);
    const scene = { seconds: 9, near, far, browserGain: (t: number) => (t >= 7 * RATE ? 0.25 : 1) };
    const compiledStage = new EchoStage({ kernels });
    expect(compiledStage.filterKind).toBe('wasm');
    const compiled = runScene(compiledStage, scene);
    const reference = runScene(new EchoStage(), scene);
    expect(reference.report.restored).toBeGreaterThan(0);
    expect(compiled.report.restored).toBe(reference.report.restored);
    expect(errorDb(compiled.out, reference.out)).toBeLessThan(-70);
  }, LONG);

  it('falls back to the TypeScript filter where the module does not instantiate', () => {
    // A module that needs an import nobody gives it fails to instantiate, like one refused by the engine.
    const needsImport = new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 2, 7, 1, 1, 109, 1, 102, 0, 0]));
    const stage = new EchoStage({ kernels: needsImport });
    expect(stage.filterKind).toBe('ts');
    const near = talker(2, 0.05, 1, [[0, 2]]);
    expect(runScene(stage, { seconds: 2, near, far: talker(2, 0.1, 2, [[0, 2]]) }).report.lag).not.toBeNull();
  }, LONG);

  it('refuses a second setup of one instance and a partition count out of range', () => {
    const filter = new WasmEchoFilter(kernels);
    const exports = new WebAssembly.Instance(kernels, {}).exports as { echo_init(...args: number[]): number };
    expect(exports.echo_init(0, 0.9999, 0.25, 0.5, 1)).toBe(2);
    expect(exports.echo_init(26, 0.9999, 0.25, 0.5, 1)).toBe(0);
    expect(exports.echo_init(26, 0.9999, 0.25, 0.5, 1)).toBe(1);
    expect(() => new WasmEchoFilter(kernels, { partitions: 1000 })).toThrow('echo kernels: init refused (2)');
    expect(filter.partitions).toBe(26);
  });
});
