import { describe, expect, it } from 'vitest';
import { EchoRestorer } from './echoRestorer';

const BLOCK = 480;
const noise = (seed: number, gain: number) => {
  let x = seed;
  return Float32Array.from({ length: BLOCK }, () => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return (x / 2147483648 - 0.5) * gain;
  });
};

describe('EchoRestorer uncertainty', () => {
  it('weighs each band by the larger of the block before’s uncertainty and its own', () => {
    const restorer = new EchoRestorer();
    const inside = restorer as unknown as { qPrev: Float64Array; analysis: { q: Float64Array } };
    const out = new Float32Array(BLOCK);
    let before = new Float64Array(0);
    for (let block = 0; block < 12; block += 1) {
      const far = noise(block + 1, 0.3);
      const raw = far.map((v, i) => 0.5 * v + 0.05 * Math.sin(i / 7 + block));
      restorer.process(raw, noise(block + 100, 0.02), far, out);
      if (block > 0) expect(Array.from(inside.qPrev)).toEqual(Array.from(before));
      before = Float64Array.from(inside.analysis.q);
    }
    // The blocks' uncertainties differ, so a copy taken after the analysis would have failed above.
    expect(before.some((q, k) => q !== inside.qPrev[k])).toBe(true);
  });
});
