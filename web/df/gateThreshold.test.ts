import { beforeEach, describe, expect, it } from 'vitest';
import { GateTracker, floorOfWindow, forgetGateCalibrations, gateCloseDb } from './gateThreshold';

const TICK = 250;

function settle(tracker: GateTracker, floorDb: number, ticks: number, start = 0): number {
  for (let k = 0; k < ticks; k += 1) tracker.observeDb(floorDb + (k % 3) * 0.2, start + k * TICK);
  return start + ticks * TICK;
}

beforeEach(forgetGateCalibrations);

describe('adaptive gate threshold', () => {
  it.each([
    [-70, -60],
    [-45, -42],
    [-58, -49],
  ])('settles at %d dBFS floor to %d', (floor, threshold) => {
    const tracker = new GateTracker(-45);
    settle(tracker, floor, 200);
    expect(tracker.threshold()).toBeCloseTo(threshold, 0);
  });

  it('moves down early after sixteen readings, marked as a guess until the window fills', () => {
    const tracker = new GateTracker(-45);
    let change = null;
    for (let k = 0; k < 16 && change === null; k += 1) change = tracker.observeDb(-80, k * TICK);
    expect(change?.openDb).toBe(-60);
    expect(tracker.guess).toBe(true);
    settle(tracker, -80, 80, 16 * TICK);
    expect(tracker.guess).toBe(false);
  });

  it('needs 1 dB up and 15 s between changes once adapted', () => {
    const tracker = new GateTracker(-45);
    let now = settle(tracker, -58, 100);
    const adapted = tracker.threshold();
    now = settle(tracker, -57.5, 100, now);
    expect(tracker.threshold()).toBe(adapted);
    const changes: number[] = [];
    for (let k = 0; k < 160; k += 1) {
      if (tracker.observeDb(-56, now + k * TICK)) changes.push(now + k * TICK);
    }
    expect(tracker.threshold()).toBeGreaterThanOrEqual(adapted + 1);
    for (let i = 1; i < changes.length; i += 1) expect(changes[i] - changes[i - 1]).toBeGreaterThanOrEqual(15_000);
  });

  it('ignores -100 dB readings before any sound', () => {
    const tracker = new GateTracker(-45);
    tracker.observeDb(-100, 0);
    expect(tracker.window).toEqual([]);
    tracker.observeDb(-70, TICK);
    tracker.observeDb(-100, 2 * TICK);
    expect(tracker.window).toEqual([-70, -100]);
  });

  it('starts a rebuilt chain on the same capture from its calibration for 5 minutes', () => {
    const first = new GateTracker(-45);
    first.rebuildForCapture('mic-a', true, -45, 0);
    const now = settle(first, -70, 100);
    first.запомнить('mic-a', now);
    const soon = new GateTracker(-45);
    expect(soon.rebuildForCapture('mic-a', true, -45, now + 60_000)).toBe(true);
    expect(soon.threshold()).toBe(-60);
    const late = new GateTracker(-45);
    expect(late.rebuildForCapture('mic-a', true, -45, now + 301_000)).toBe(false);
    expect(late.threshold()).toBe(-45);
    const manual = new GateTracker(-45);
    expect(manual.rebuildForCapture('mic-a', false, -50, now)).toBe(false);
    expect(manual.captureKey).toBeNull();
  });

  it.each([
    [[], null],
    [[-70], -70],
    [[-70, -71, -69, -70, -70, -70, -70, -70, -50, -50, -50, -50, -50, -50, -50, -50], -50],
  ])('floor of %o is %o', (window, floor) => {
    expect(floorOfWindow(window)).toBe(floor);
  });

  it.each([
    [-45, null, -48],
    [-45, -60, -48],
    [-45, -50, -45],
    [-45, -53, -47],
  ])('close threshold for open %d over floor %o is %d', (open, floor, close) => {
    expect(gateCloseDb(open, floor)).toBe(close);
  });
});
