import { describe, expect, it } from 'vitest';
import { burst, correlate, decimateTo8k, verdictOf } from './echoArithmetic';

describe('echo measurement arithmetic', () => {
  it('makes a repeatable faded burst at the asked peak', () => {
    const a = burst(48_000, 250, 0.06, 7);
    expect(a.length).toBe(12_000);
    expect(Math.max(...Array.from(a, Math.abs))).toBeCloseTo(0.06, 6);
    expect(Math.abs(a[0])).toBe(0);
    expect(burst(48_000, 250, 0.06, 7)).toEqual(a);
    expect(burst(48_000, 250, 0.06, 8)).not.toEqual(a);
  });

  it('decimates to 8 kHz by averaging and leaves 8 kHz alone', () => {
    expect(Array.from(decimateTo8k(Float32Array.from([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]), 48_000))).toEqual([3.5, 9.5]);
    expect(Array.from(decimateTo8k(Float32Array.from([1, 2]), 8000))).toEqual([1, 2]);
  });

  it('finds a delayed, attenuated copy of the burst with a prominent peak', () => {
    const probe = decimateTo8k(burst(48_000), 48_000);
    const recording = new Float32Array(probe.length + 2400);
    recording.set(probe.map((v) => 0.2 * v), 300);
    const found = correlate(probe, recording, 2400);
    expect(found.lag).toBe(300);
    expect(found.ncc).toBeCloseTo(1, 6);
    expect(found.prominence).toBeGreaterThan(8);
  });

  it.each([
    ['an empty probe', new Float32Array(0), new Float32Array(10)],
    ['a silent probe', new Float32Array(10), new Float32Array(20)],
    ['too short a recording', new Float32Array(10).fill(1), new Float32Array(5)],
  ])('gives zeros for %s', (_, probe, recording) => {
    expect(correlate(probe, recording, 100)).toEqual({ ncc: 0, lag: 0, background: 0, prominence: 0 });
  });

  it.each([
    [[{ ncc: 0.5, prominence: 12, roomRms: 0.001 }], 'echo'],
    [[{ ncc: 0.05, prominence: 3, roomRms: 0.001 }], 'clean'],
    [[{ ncc: 0.05, prominence: 3, roomRms: 0.05 }], 'uncertain'],
    [[{ ncc: 0.08, prominence: 7, roomRms: 0.001 }], 'uncertain'],
    [[], 'uncertain'],
  ] as const)('judges %j as %s', (measures, verdict) => {
    expect(verdictOf([...measures])).toBe(verdict);
  });
});
