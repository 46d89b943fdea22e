import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type MicReceive, ReceiveHeals, stallWaitMs } from './receiveHeals';

const POLL_MS = 2000;

const receive = (over: Partial<MicReceive> = {}): MicReceive => ({
  identity: 'anna',
  sid: 'TR_anna',
  receiver: 'R1',
  packets: 100,
  source: 'IT1:1',
  live: true,
  jitterS: 0.01,
  bufferMs: 40,
  ...over,
});

/** Runs one poll every 2 s from `start`; answers the times at which the person was healed. */
function polls(heals: ReceiveHeals, samples: Partial<MicReceive>[], start = 0): number[] {
  const healed: number[] = [];
  samples.forEach((over, index) => {
    const now = start + index * POLL_MS;
    if (heals.observe([receive(over)], now).has(over.identity ?? 'anna')) healed.push(now);
  });
  return healed;
}

const repeat = <T>(value: T, times: number): T[] => Array.from({ length: times }, () => value);

let warn: ReturnType<typeof vi.spyOn>;
let info: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  info = vi.spyOn(console, 'info').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('a stalled microphone', () => {
  it.each([
    [0, 15_000],
    [1, 15_000],
    [2, 30_000],
    [4, 120_000],
    [9, 120_000],
  ])('after %i heals waits %i ms', (heals, wait) => expect(stallWaitMs(heals)).toBe(wait));

  it('is healed after three polls without packets, again only after the back-off, and says when it moves again', () => {
    const heals = new ReceiveHeals();
    expect(polls(heals, repeat({}, 4))).toEqual([6000]);
    expect(warn).toHaveBeenLastCalledWith('[голос] микрофон anna стоит: пакетов 0 за три опроса — переподписка, попытка 1');
    // The re-subscribed microphone has a new receiver that is stuck too: 15 s after the first heal.
    expect(polls(heals, repeat({ receiver: 'R2' }, 8), 8000)).toEqual([22_000]);
    expect(warn).toHaveBeenLastCalledWith('[голос] микрофон anna стоит: пакетов 0 за три опроса — переподписка, попытка 2');
    polls(heals, [{ receiver: 'R3' }, { receiver: 'R3', packets: 150 }], 24_000);
    expect(info).toHaveBeenCalledWith('[голос] микрофон anna идёт после 2 лечений');
  });

  it.each([
    ['a muted or disabled publication', { live: false }],
    ['packets that keep coming', undefined],
    ['inbound streams that change', undefined],
  ])('is never healed for %s', (name, over) => {
    const samples = repeat<Partial<MicReceive>>(over ?? {}, 8).map((sample, index) =>
      name.startsWith('packets') ? { packets: 100 + index } : name.startsWith('inbound') ? { source: `IT${index}:1` } : sample,
    );
    expect(polls(new ReceiveHeals(), samples)).toEqual([]);
  });
});

describe('a jittery microphone', () => {
  const high = { jitterS: 0.12 };
  const calm = { jitterS: 0.02 };

  it('is healed after four polls above 80 ms, gives up after two futile heals, and four calm polls give one heal back', () => {
    const heals = new ReceiveHeals();
    const packets = (index: number) => ({ packets: 100 + index });
    const samples = [...repeat(high, 20), ...repeat(calm, 4), ...repeat(high, 4)].map((over, index) => ({ ...over, ...packets(index) }));
    expect(polls(heals, samples)).toEqual([6000, 22_000, 54_000]);
  });

  it('waits 15 s after any other heal of the person', () => {
    const heals = new ReceiveHeals();
    heals.markHealed('anna', 0);
    const samples = repeat(high, 8).map((over, index) => ({ ...over, packets: 100 + index }));
    expect(polls(heals, samples)).toEqual([]);
    expect(polls(heals, samples.slice(0, 1), 16_000)).toEqual([16_000]);
  });
});

describe('a swollen jitter buffer', () => {
  const moving = (bufferMs: number, index: number) => ({ bufferMs, packets: 100 + index });

  it('is rebuilt once the delay stands 250 ms over its recent floor, with the numbers in the log and one reset told', () => {
    const reset = vi.fn();
    const heals = new ReceiveHeals(reset);
    expect(polls(heals, [40, 40, 40, 40, 400, 400].map(moving))).toEqual([8000]);
    expect(warn).toHaveBeenLastCalledWith('[голос] буфер anna завален: 400 мс при недавних 40 мс — приём пересобран');
    expect(reset).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['below 300 ms', [40, 40, 40, 40, 290]],
    ['only 240 ms over the floor', [160, 160, 160, 160, 400]],
    ['with fewer than five values', [40, 40, 40, 400]],
  ])('is left alone %s', (_name, delays) => expect(polls(new ReceiveHeals(), delays.map(moving))).toEqual([]));

  it('counts a reset futile when the delay is back within 30 s, and stops after two until five quiet minutes pass', () => {
    const heals = new ReceiveHeals();
    const swollen = (start: number) => polls(heals, [40, 40, 40, 40, 400, 400, 400].map(moving), start).length;
    // Each reset is followed by a swollen delay 2 and 4 s later: futile.
    expect([swollen(0), swollen(40_000), swollen(80_000)]).toEqual([1, 1, 0]);
    expect(polls(heals, repeat(40, 1).map(moving), 400_000)).toEqual([]);
    expect(swollen(402_000)).toBe(1);
  });

  it('rebuilds at most four people in one poll', () => {
    const heals = new ReceiveHeals();
    const people = ['a', 'b', 'c', 'd', 'e'];
    const healed = [40, 40, 40, 40, 400].map((bufferMs, index) =>
      heals.observe(people.map((identity) => receive({ identity, receiver: identity, bufferMs, packets: 100 + index })), index * POLL_MS),
    );
    expect(healed.at(-1)?.size).toBe(4);
  });
});
