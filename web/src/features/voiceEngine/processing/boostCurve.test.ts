import { describe, expect, it } from 'vitest';
import { LIMITER_CEILING } from '../../../../df/limiterCore';
import { PTT_OPEN_GAIN, micOutputCurve } from './boostCurve';

// A wave shaper maps -1..1 across the curve with linear interpolation.
function shape(curve: Float32Array, x: number): number {
  const u = Math.max(-1, Math.min(1, x));
  const pos = ((u + 1) / 2) * (curve.length - 1);
  const i = Math.min(curve.length - 2, Math.floor(pos));
  return curve[i] + (curve[i + 1] - curve[i]) * (pos - i);
}

const rmsDbThrough = (boost: number, amplitude: number) => {
  const curve = micOutputCurve(boost);
  let sum = 0;
  for (let i = 0; i < 4800; i += 1) {
    const y = shape(curve, PTT_OPEN_GAIN * amplitude * Math.sin((2 * Math.PI * 440 * i) / 48_000));
    sum += y * y;
  }
  return 10 * Math.log10(sum / 4800);
};

describe('boost curve', () => {
  it('passes at unity with a boost of 1', () => {
    expect(rmsDbThrough(1, 0.5)).toBeCloseTo(20 * Math.log10(0.5 / Math.SQRT2), 6);
  });

  it('lifts a -20 dBFS tone to about -8 dBFS with a boost of 4', () => {
    expect(rmsDbThrough(4, 0.1 * Math.SQRT2)).toBeCloseTo(-8, 0);
  });

  it('approaches -2 dBFS smoothly for a full-scale input', () => {
    const curve = micOutputCurve(4);
    expect(shape(curve, PTT_OPEN_GAIN)).toBeLessThan(LIMITER_CEILING);
    expect(shape(curve, PTT_OPEN_GAIN)).toBeGreaterThan(LIMITER_CEILING * 0.98);
  });
});
