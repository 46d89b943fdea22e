import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { checkedDelegate } from './delegateCheck';
import type { PersonSegmenter } from './personSegmenter';
import type { Delegate } from './visionSegmenter';

/** A segmenter that answers `value` everywhere and keeps the timestamps it was asked with. */
function stub(value: number) {
  const asked: number[] = [];
  let closed = false;
  const segmenter: PersonSegmenter = {
    segment(_input, timestampMs) {
      asked.push(timestampMs);
      return new Float32Array(16).fill(value);
    },
    close: () => void (closed = true),
  };
  return { segmenter, asked, closed: () => closed };
}

const input = {} as OffscreenCanvas;

beforeEach(() => {
  vi.stubGlobal('OffscreenCanvas', class { getContext = () => null; width = 256; height = 256 });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the delegate check', () => {
  it('switches to the CPU delegate when the GPU one answers an all-zero mask, and says so', async () => {
    const gpu = stub(0);
    const cpu = stub(0.8);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const asked: Delegate[] = [];
    const chosen = await checkedDelegate(async (delegate) => (asked.push(delegate), delegate === 'GPU' ? gpu.segmenter : cpu.segmenter), 'Mesa Intel(R) UHD Graphics 620');
    expect(asked).toEqual(['GPU', 'CPU']);
    expect(gpu.closed()).toBe(true);
    expect(chosen.segment(input, 5)[0]).toBeCloseTo(0.8);
    expect(warn).toHaveBeenCalledWith('[фон камеры] делегат GPU вернул пустую маску — маску считает делегат CPU');
  });

  it('keeps a GPU delegate that answers, with timestamps after its probe', async () => {
    const gpu = stub(0.3);
    const info = vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const chosen = await checkedDelegate(async () => gpu.segmenter, 'ANGLE (NVIDIA GeForce GTX 1060)');
    chosen.segment(input, 0);
    chosen.segment(input, 40);
    expect(gpu.asked).toEqual([0, 1, 40]);
    expect(gpu.closed()).toBe(false);
    expect(info).toHaveBeenCalledWith('[фон камеры] маску считает делегат GPU');
  });

  it('falls back to the CPU delegate when the GPU one throws on its first mask', async () => {
    const cpu = stub(1);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const broken: PersonSegmenter = { segment: () => { throw new Error('gl'); }, close: () => undefined };
    const chosen = await checkedDelegate(async (delegate) => (delegate === 'GPU' ? broken : cpu.segmenter), 'AMD Radeon RX 580');
    expect(chosen).toBe(cpu.segmenter);
  });

  it.each(['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)', 'llvmpipe (LLVM 19.1.7, 256 bits)'])('takes the CPU delegate at once on software graphics: %s', async (renderer) => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const asked: Delegate[] = [];
    await checkedDelegate(async (delegate) => (asked.push(delegate), stub(1).segmenter), renderer);
    expect(asked).toEqual(['CPU']);
    expect(info).toHaveBeenCalledWith(`[фон камеры] графика программная (${renderer}) — маску считает делегат CPU`);
  });
});
