import { beforeEach, describe, expect, it } from 'vitest';
import { scripted } from '../../../services/api/scriptedRequestForTests';
import { CARD_TEXTS, createCardReader } from './cardReader';

// A virtual clock: timers run only when the test moves time on.
let now = 0;
let timers: { at: number; run: () => void }[] = [];
const clock = { now: () => now, later: (ms: number, run: () => void) => { const timer = { at: now + ms, run }; timers.push(timer); return () => void (timers = timers.filter((other) => other !== timer)); } };
const advance = async (ms: number) => {
  now += ms;
  for (const timer of timers.filter((item) => item.at <= now)) {
    timers = timers.filter((other) => other !== timer);
    timer.run();
  }
  await settle();
};
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const id = (n: number) => `76561198${String(n).padStart(9, '0')}`;
const card = (n: number) => ({ id: id(n), state: 'unavailable' });
const posts = () => scripted.sent.filter((sent) => sent.path === '/api/users/profile-previews');

beforeEach(() => {
  scripted.clear();
  now = 1_000_000;
  timers = [];
});

describe('shared card reads', () => {
  it('gathers five cards on screen into a read of four and a read of one', async () => {
    scripted.answer('POST /api/users/profile-previews', { status: 200, body: { cards: [1, 2, 3, 4].map(card) } }, { status: 200, body: { cards: [card(5)] } });
    const reader = createCardReader(scripted.request, clock);
    for (const n of [1, 2, 3, 4, 5]) expect(reader.read(id(n))).toBeNull();
    await settle();
    await settle();
    expect(posts().map((sent) => sent.body)).toEqual([{ ids: [1, 2, 3, 4].map(id) }, { ids: [id(5)] }]);
    expect([1, 2, 3, 4, 5].map((n) => reader.get(id(n)).state)).toEqual(['ready', 'ready', 'ready', 'ready', 'ready']);
  });

  it('holds every read for a minute after a 429 without a wait, then reads again', async () => {
    scripted.answer('POST /api/users/profile-previews', { status: 429, body: { error: 'too-fast' } }, { status: 200, body: { cards: [card(2)] } });
    const reader = createCardReader(scripted.request, clock);
    reader.read(id(1));
    await settle();
    expect(reader.get(id(1))).toEqual({ state: 'error', text: CARD_TEXTS.failed });
    await advance(59_000);
    expect(reader.read(id(2))).toBe(CARD_TEXTS.cooldown);
    expect(reader.coolingDown()).toBe(true);
    await advance(1_000);
    expect(reader.read(id(2))).toBeNull();
    await settle();
    expect(posts()).toHaveLength(2);
    expect(reader.get(id(2)).state).toBe('ready');
  });

  it('takes an answer without exactly the asked ids for a failure with a short cooldown', async () => {
    scripted.answer('POST /api/users/profile-previews', { status: 200, body: { cards: [card(9)] } });
    const reader = createCardReader(scripted.request, clock);
    reader.read(id(1));
    await settle();
    expect(reader.get(id(1)).state).toBe('error');
    expect(reader.read(id(1))).toBe(CARD_TEXTS.cooldown);
    await advance(1_000);
    expect(reader.read(id(1))).toBeNull();
  });

  it('waits for the oldest of forty reads in a minute to age before the forty-first', async () => {
    const asked: string[][] = [];
    const request = async (_path: string, init: RequestInit = {}) => {
      const { ids } = JSON.parse(init.body as string) as { ids: string[] };
      asked.push(ids);
      return { ok: true, status: 200, json: async () => ({ cards: ids.map((one) => ({ id: one, state: 'unavailable' })) }), ждатьМс: 0, имяЗапроса: null, отказ: null };
    };
    const reader = createCardReader(request, clock);
    for (let n = 10; n < 50; n += 1) {
      reader.read(id(n));
      await settle();
    }
    expect(asked).toHaveLength(40);
    // The forty-first waits for the budget; its own deadline comes first, and it fails without a request.
    reader.read(id(50));
    await advance(59_999);
    expect(asked).toHaveLength(40);
    expect(reader.get(id(50))).toEqual({ state: 'error', text: CARD_TEXTS.timeout });
    await advance(1);
    reader.read(id(50));
    await settle();
    expect(asked.at(-1)).toEqual([id(50)]);
  });
});
