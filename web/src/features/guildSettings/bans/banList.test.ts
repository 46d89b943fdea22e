import { describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { readBanPage } from '../../../shared/wire/bans';
import { createBanList } from './banList';

const STEAM = '76561198000000010';
const LOCAL = 'u0123456789abcdefgh';
const BOT = 'b' + 'a'.repeat(24);
const ban = (userId: string, at = '2026-05-01T10:00:00.000Z') => ({ userId, name: `имя ${userId}`, avatar: null, reason: null, createdAt: '2026-05-01T10:00:00Z', at });
const answer = (body: unknown, status = 200): RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: null });
const flush = () => new Promise((done) => setTimeout(done, 0));

describe('ban pages', () => {
  it('list a banned local account and a bot beside a Steam account', () => {
    const page = readBanPage({ bans: [ban(STEAM), ban(LOCAL), ban(BOT)], more: false, total: 3 }, null);
    expect(page?.bans.map((entry) => entry.userId)).toEqual([STEAM, LOCAL, BOT]);
  });

  it.each([
    ['a 16-digit id', { bans: [ban(STEAM), ban('7656119800000001')] }],
    ['a repeated id', { bans: [ban(STEAM), ban(STEAM)] }],
    ['more without a paging key on the last', { bans: [{ ...ban(STEAM), at: undefined }], more: true }],
    ['a paging key on no real day', { bans: [ban(STEAM, '2026-02-30T10:00:00Z')] }],
    ['a paging key without seconds', { bans: [ban(STEAM, '2026-02-03T10:00Z')] }],
    ['a negative total', { bans: [], total: -1 }],
  ])('refuse %s whole', (_, body) => expect(readBanPage(body, null)).toBeNull());

  it('accept a space, a fraction and an offset in the paging key', () => {
    expect(readBanPage({ bans: [ban(STEAM, '2026-02-03 10:00:00.123456+03:00')] }, null)).not.toBeNull();
  });

  it('refuse a page that cannot advance past its cursor', () => {
    const body = { bans: [ban(STEAM)], more: true };
    expect(readBanPage(body, { at: ban(STEAM).at, id: STEAM })).toBeNull();
    expect(readBanPage(body, { at: ban(STEAM).at, id: LOCAL })).not.toBeNull();
  });
});

function listWith(pages: RequestOutcome[], unban = vi.fn(async () => true)) {
  const read = vi.fn(async () => pages.shift() ?? answer(null, 500));
  const list = createBanList({ read, unban, isCurrent: () => true });
  return { list, read, unban };
}

describe('the ban list', () => {
  it('shows a failed read as not known, never as no bans, and drops rows on 403', async () => {
    const { list } = listWith([answer({ bans: [ban(STEAM)], more: false }), answer(null, 403)]);
    list.start();
    await flush();
    expect(list.store.getState()).toMatchObject({ known: true, total: 1 });
    list.retry();
    await flush();
    expect(list.store.getState()).toMatchObject({ rows: [], known: false, failure: 'Не хватает прав.' });
  });

  it('keeps rows when a further page fails and stops reading on its own until asked', async () => {
    const { list, read } = listWith([answer({ bans: [ban(STEAM)], more: true, total: 5 }), answer(null, 500)]);
    list.start();
    await flush();
    list.next(false);
    await flush();
    expect(list.store.getState().rows).toHaveLength(1);
    expect(list.store.getState().nextFailure).not.toBeNull();
    list.next(false);
    expect(read).toHaveBeenCalledTimes(2);
  });

  it('says the list changed when an unsearched page is empty with a positive total', async () => {
    const { list } = listWith([answer({ bans: [], total: 4 })]);
    list.start();
    await flush();
    expect(list.store.getState().failure).toBe('Список изменился. Повторите загрузку.');
  });

  it('reads again after unbanning the last loaded ban while more exist', async () => {
    const { list, read } = listWith([answer({ bans: [ban(STEAM)], more: true, total: 3 }), answer({ bans: [ban(LOCAL), ban(BOT)], more: false, total: 2 })]);
    list.start();
    await flush();
    await list.unban(STEAM);
    await flush();
    expect(read).toHaveBeenCalledTimes(2);
    expect(list.store.getState()).toMatchObject({ total: 2, more: false });
    expect(list.store.getState().rows.map((entry) => entry.userId)).toEqual([LOCAL, BOT]);
  });

  it('removes an unbanned row without reading when others stay loaded', async () => {
    const { list, read } = listWith([answer({ bans: [ban(STEAM), ban(LOCAL)], more: false, total: 2 })]);
    list.start();
    await flush();
    await list.unban(STEAM);
    expect(read).toHaveBeenCalledTimes(1);
    expect(list.store.getState()).toMatchObject({ total: 1 });
  });

  it('searches 300 ms after typing, with the query cut to 64 characters', async () => {
    vi.useFakeTimers();
    try {
      const { list, read } = listWith([answer({ bans: [], more: false, total: 0 }), answer({ bans: [ban(LOCAL)], more: false })]);
      list.start();
      await vi.advanceTimersByTimeAsync(0);
      list.type('x'.repeat(70));
      await vi.advanceTimersByTimeAsync(299);
      expect(read).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(read).toHaveBeenLastCalledWith('x'.repeat(64), null);
      expect(list.store.getState().news).toBe('Найдено: 1');
    } finally {
      vi.useRealTimers();
    }
  });

  it('refuses reads during the retry pause', async () => {
    let clock = 1_000;
    const read = vi.fn(async () => ({ ...answer(null, 429), ждатьМс: 5_000 }));
    const list = createBanList({ read, unban: async () => true, isCurrent: () => true, now: () => clock });
    list.start();
    await flush();
    clock += 1_200;
    list.retry();
    expect(list.store.getState().failure).toBe('Повторить загрузку можно через 4 с.');
    expect(read).toHaveBeenCalledTimes(1);
  });
});
