import { describe, expect, it } from 'vitest';
import { DownloadPace } from './downloadPace';
import {
  DF_IN_CALL_BYTES_PER_S,
  кусокПриТемпе,
  новыйРегулятор,
  слотовПриТемпе,
  шагРегулятора,
  type CallHealth,
  type Controller,
} from './deepFilterPace';

const KiB = 1024;
const clean = (rtt = 40): CallHealth => ({ rtt, concealPct: 0, bufferMs: 60, bufferFloorMs: 60, bufferSwollen: false, reconnecting: false });

function ticks(start: Controller, samples: CallHealth[], wire = (r: Controller) => r.байтВС) {
  let r = start;
  const rates: number[] = [];
  samples.forEach((sample, k) => {
    r = шагРегулятора(r, sample, null, wire(r), { сейчас: (k + 1) * 2000, отклик: 20 }).pacer;
    rates.push(r.байтВС / KiB);
  });
  return { r, rates };
}

describe('DeepFilterNet download pace', () => {
  it('ramps a clean call 256, 384, 576 KiB/s while the download uses its allowance', () => {
    const { rates } = ticks(новыйРегулятор(0), [clean(), clean(), clean()]);
    expect([DF_IN_CALL_BYTES_PER_S / KiB, ...rates]).toEqual([256, 384, 576, 864]);
  });

  it('holds when the download does not use 80 % of its allowance', () => {
    const { rates } = ticks(новыйРегулятор(0), [clean(), clean(), clean()], (r) => r.байтВС * 0.5);
    expect(rates).toEqual([256, 256, 256]);
  });

  it('halves on an RTT 30 ms above its baseline, then holds instead of halving again', () => {
    const { rates } = ticks(новыйРегулятор(0), [clean(40), clean(40), clean(70), clean(70)]);
    expect(rates).toEqual([384, 576, 288, 288]);
  });

  it('pauses while the call reconnects and restarts at 256 KiB/s on the first sample without figures', () => {
    const empty: CallHealth = { rtt: null, concealPct: null, bufferMs: null, bufferFloorMs: null, bufferSwollen: false, reconnecting: false };
    const { r, rates } = ticks(новыйРегулятор(0), [clean(), { ...clean(), reconnecting: true }, empty]);
    expect(rates).toEqual([384, 0, 256]);
    expect(r.разгон).toBe(false);
  });

  it('rebases a server that only got slower to answer instead of throttling', () => {
    let r = шагРегулятора(новыйРегулятор(0), clean(), null, DF_IN_CALL_BYTES_PER_S, { сейчас: 2000, отклик: 20 }).pacer;
    const verdicts: Array<string | null> = [];
    for (let k = 0; k < 12; k += 1) {
      const step = шагРегулятора(r, clean(), null, r.байтВС, { сейчас: 4000 + k * 2000, отклик: 27 });
      r = step.pacer;
      verdicts.push(step.verdict);
    }
    expect(r.базаОтклика).toBe(27);
    expect(verdicts.slice(9)).toEqual(['чисто', 'чисто', 'чисто']);
  });

  it.each([
    [null, 4 * 1024 * KiB],
    [0, 16 * KiB],
    [256 * KiB, 16 * KiB],
    [1024 * KiB, 48 * KiB],
    [3 * 1024 * KiB, 160 * KiB],
  ])('chunk at %o B/s is %d bytes', (rate, chunk) => {
    expect(кусокПриТемпе(rate)).toBe(chunk);
  });

  it.each([
    [null, 50, 3, 3],
    [0, 50, 3, 0],
    [256 * KiB, 50, 3, 3],
    [64 * KiB, 10, 3, 2],
  ])('slots at %o B/s with %d ms RTT and %d session slots: %d', (rate, rtt, session, slots) => {
    expect(слотовПриТемпе(rate, rtt, session)).toBe(slots);
  });

  it('lets a hold of 100 KiB/s cap the allowed rate, and releasing it lifts the cap', () => {
    const pace = new DownloadPace({ now: () => 0, sleep: () => Promise.resolve(), hidden: () => false });
    expect(pace.rate()).toBeNull();
    const regulate = pace.holdBack();
    expect(pace.rate()).toBe(DF_IN_CALL_BYTES_PER_S);
    const cap = pace.holdBack(100 * KiB);
    expect(pace.rate()).toBe(100 * KiB);
    cap();
    expect(pace.rate()).toBe(DF_IN_CALL_BYTES_PER_S);
    regulate();
    expect(pace.rate()).toBeNull();
  });

  it('reads no call health from a provider that throws', () => {
    const pace = new DownloadPace({ now: () => 0, sleep: () => Promise.resolve(), hidden: () => false });
    pace.setCallHealthProvider(() => {
      throw new Error('store gone');
    });
    expect(pace.readCallHealth()).toBeNull();
    expect(pace.regulated()).toBe(false);
  });
});
