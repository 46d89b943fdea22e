import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BoxReturnManager, type ProbeResult, type ReturnAnswer } from './boxReturn';
import type { PressureState } from './cpuPressure';

const GOOD: ProbeResult = { droppedMs: 0, blocksPerSecond: 100 };

function rig(options: { probe?: () => ProbeResult | null; answer?: () => ReturnAnswer; pressure?: boolean } = {}) {
  const attempts: number[] = [];
  let report: ((state: PressureState) => void) | null = null;
  const manager = new BoxReturnManager({
    probe: async () => (options.probe ?? (() => GOOD))(),
    returnToBox: async () => {
      attempts.push(Date.now());
      return (options.answer ?? (() => 'вернулись'))();
    },
    pressure: options.pressure ? { subscribe: (cb) => ((report = cb), () => (report = null)) } : null,
  });
  return { manager, attempts, pressure: (s: PressureState) => report?.(s) };
}

describe('return to the box after leaving it under load', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: 0 });
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('waits 60, 120 and 240 s after successive leaves; the fourth leave stays on the graph', async () => {
    const r = rig();
    const waits: number[] = [];
    for (let leave = 1; leave <= 3; leave += 1) {
      const left = Date.now();
      r.manager.ушли();
      await vi.advanceTimersByTimeAsync(60_000 * 2 ** (leave - 1) - 1);
      expect(r.attempts).toHaveLength(leave - 1);
      await vi.advanceTimersByTimeAsync(1);
      waits.push(r.attempts[leave - 1] - left);
    }
    expect(waits).toEqual([60_000, 120_000, 240_000]);
    r.manager.ушли();
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(r.attempts).toHaveLength(3);
    expect(r.manager.snapshot()).toMatchObject({ уходов: 4, возвратов: 3, ждём: 'ухода', последнее: 'уход 4: после 3 возвратов — граф до конца звонка' });
  });

  it('doubles the pause after a probe with 1 ms dropped', async () => {
    let dropped = 1;
    const r = rig({ probe: () => ({ droppedMs: dropped, blocksPerSecond: 100 }) });
    r.manager.ушли();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(r.manager.snapshot()).toMatchObject({ проб: 1, пробНеудачных: 1, последнее: expect.stringContaining('следующая через 120 с') });
    dropped = 0;
    await vi.advanceTimersByTimeAsync(119_999);
    expect(r.attempts).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(r.attempts).toEqual([180_000]);
  });

  it('with pressure reports waits for 30 s of calm CPU, and indefinitely under pressure', async () => {
    const r = rig({ pressure: true });
    r.manager.ушли();
    r.pressure('serious');
    await vi.advanceTimersByTimeAsync(200_000);
    expect(r.attempts).toEqual([]);
    expect(r.manager.snapshot().ждём).toBe('давления');
    r.pressure('fair');
    r.pressure('nominal');
    await vi.advanceTimersByTimeAsync(30_000);
    expect(r.attempts).toEqual([230_000]);
  });

  it.each([
    ['"не сейчас" retries in 10 s', () => 'не сейчас' as const, 2],
    ['"некуда" waits for the next leave', () => 'некуда' as const, 1],
  ])('%s', async (_name, answer, expected) => {
    const r = rig({ answer });
    r.manager.ушли();
    await vi.advanceTimersByTimeAsync(70_000);
    expect(r.attempts).toHaveLength(expected);
  });

  it('voids an attempt overtaken by a close', async () => {
    let finish!: (answer: ReturnAnswer) => void;
    const manager = new BoxReturnManager({ probe: async () => GOOD, returnToBox: () => new Promise((r) => (finish = r)), pressure: null });
    manager.ушли();
    await vi.advanceTimersByTimeAsync(60_000);
    manager.close();
    finish('вернулись');
    await vi.advanceTimersByTimeAsync(0);
    expect(manager.snapshot()).toMatchObject({ возвратов: 0, ждём: null });
  });
});
