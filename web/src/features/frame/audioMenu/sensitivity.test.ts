import { describe, expect, it } from 'vitest';
import { airThreshold, heldPeak, levelDb, scalePlace } from './sensitivity';

describe('the sensitivity meter', () => {
  const gate = { gateOn: true, gateAuto: false, gateThreshold: -50, micFloorDb: null };
  it.each([
    ['the manual threshold', gate, -50],
    ['the automatic one before a floor is measured', { ...gate, gateAuto: true }, -45],
    ['nine above a measured floor', { ...gate, gateAuto: true, micFloorDb: -58 }, -49],
    ['no lower than −60', { ...gate, gateAuto: true, micFloorDb: -80 }, -60],
    ['no higher than −42', { ...gate, gateAuto: true, micFloorDb: -40 }, -42],
    ['none with the gate off', { ...gate, gateOn: false }, null],
  ])('threshold: %s', (_name, settings, threshold) => {
    expect(airThreshold(settings)).toBe(threshold);
  });

  it('reads decibels on the −70..−10 scale with a peak falling 1.5 dB a frame', () => {
    expect([levelDb(1), levelDb(0.1), levelDb(0), levelDb(1e-6)]).toEqual([0, -20, -70, -70]);
    expect([scalePlace(-70), scalePlace(-40), scalePlace(0)]).toEqual([0, 0.5, 1]);
    expect([heldPeak(-20, -60), heldPeak(-20, -10)]).toEqual([-21.5, -10]);
  });
});
