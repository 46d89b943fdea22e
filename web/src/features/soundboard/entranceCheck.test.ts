import { describe, expect, it } from 'vitest';
import type { RequestOutcome } from '../../services/api/apiClient';
import type { GuildSoundRecord } from '../../shared/wire/soundboard';
import { CHECK_BUSY_TEXT, CHECK_FAILED_TEXT, createSetCheck, SET_CHANGED_TEXT, STALE_OWNER_TEXT } from './entranceCheck';
import type { Tile } from './panelSections';
import { STALE_REPLY, type SoundSet } from './soundSets';

const URL_PATH = `/uploads/sb/${'a'.repeat(32)}.ogg`;
const tile: Tile = { key: 'g1:s-one', soundId: 's-one', guildId: 'g1', name: 'Гонг', emoji: '', durationMs: 2000, url: URL_PATH, startMs: 0, volume: 1, lockReason: null };
const sound = (over: Partial<GuildSoundRecord> = {}) =>
  ({ id: 's-one', guildId: 'g1', name: 'Гонг', emoji: null, emojiUrl: null, volume: 1, url: URL_PATH, startMs: 0, durationMs: 2000, createdBy: null, createdAt: '2026-12-01T09:00:00.000Z', frozen: false, ...over }) as GuildSoundRecord;
const refusal = (status: number, body: Record<string, unknown> | null = null): RequestOutcome => ({ ok: false, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: body });

function checker(answer: () => Partial<SoundSet>) {
  let now = 10_000;
  let hold: Promise<void> = Promise.resolve();
  let set: SoundSet | undefined;
  const check = createSetCheck({
    now: () => now,
    load: async () => {
      await hold;
      set = { list: [], грузится: false, отказ: null, при: now, версия: 0, ...answer() };
    },
    setOf: () => set,
  });
  return {
    check,
    pass: (ms: number) => (now += ms),
    holdLoads: () => {
      let release = () => undefined as void;
      hold = new Promise((done) => (release = done));
      return release;
    },
  };
}

describe('checking a server sound before it is used', () => {
  it.each([
    ['the sound as offered', { list: [sound()] }, null],
    ['a set without it', { list: [] }, SET_CHANGED_TEXT],
    ['the sound cut anew', { list: [sound({ startMs: 300 })] }, SET_CHANGED_TEXT],
    ['the sound frozen meanwhile', { list: [sound({ frozen: true })] }, SET_CHANGED_TEXT],
    ['a server that no longer shows the set', { отказ: refusal(404) }, SET_CHANGED_TEXT],
    ['a reply that failed its checks', { отказ: STALE_REPLY }, CHECK_FAILED_TEXT],
    ['a server error', { отказ: refusal(503) }, CHECK_FAILED_TEXT],
  ])('%s', async (_name, answer, text) => {
    expect(await checker(() => answer).check(tile, () => true)).toBe(text);
  });

  it('a built-in sound needs no check', async () => {
    expect(await checker(() => ({ отказ: refusal(503) })).check({ ...tile, guildId: null, url: undefined }, () => true)).toBeNull();
  });

  it('runs one check at a time and at most one per 2000 ms, or per the service wait', async () => {
    const world = checker(() => ({ list: [sound()] }));
    const release = world.holdLoads();
    const first = world.check(tile, () => true);
    expect(await world.check(tile, () => true)).toBe(CHECK_BUSY_TEXT);
    release();
    expect(await first).toBeNull();
    expect(await world.check(tile, () => true)).toBe('Слишком часто. Можно снова через 2 с.');
    world.pass(2000);
    expect(await world.check(tile, () => true)).toBeNull();

    const limited = checker(() => ({ отказ: refusal(429, { retryAfterMs: 7000 }) }));
    expect(await limited.check(tile, () => true)).toBe('Слишком часто. Можно снова через 7 с.');
    limited.pass(2000);
    expect(await limited.check(tile, () => true)).toBe('Слишком часто. Можно снова через 5 с.');
    limited.pass(5000);
    expect(await limited.check(tile, () => true)).toBe('Слишком часто. Можно снова через 7 с.');
  });

  it('an account changed during the check ends the choice', async () => {
    expect(await checker(() => ({ list: [sound()] })).check(tile, () => false)).toBe(STALE_OWNER_TEXT);
  });
});
