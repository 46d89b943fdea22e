import { describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { requestAge } from './requestAge';
import { createRequestList } from './requestList';

const row = (id: string) => ({ id, userId: `u-${id}`, name: `Имя ${id}`, avatar: null, accountCreatedAt: null, createdAt: '2026-12-01T10:00:00.000Z', status: 'pending' as const, answers: [], reason: null });
const answer = (body: unknown, status = 200, отказ: Record<string, unknown> | null = null): RequestOutcome => ({ ok: status >= 200 && status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ });
const flush = () => new Promise((done) => setTimeout(done, 0));

function listWith(reads: RequestOutcome[], decision: RequestOutcome = answer({ ok: true })) {
  const read = vi.fn(async () => reads.shift() ?? answer({ requests: [] }));
  const list = createRequestList({ read, decide: vi.fn(async () => decision), isCurrent: () => true });
  return { list, read, state: () => list.store.getState() };
}

describe('the request list', () => {
  it('reads a tab, appends further pages, and replaces the list with the failure text when a page fails', async () => {
    const { list, read, state } = listWith([answer({ requests: [row('a')], nextCursor: 'a', pending: 2 }), answer({ requests: [row('a'), row('b')], nextCursor: 'b' }), answer(null, 500)]);
    list.open('pending');
    await flush();
    list.more();
    await flush();
    expect(state()).toMatchObject({ cursor: 'b', pending: 2 });
    expect(state().rows?.map((item) => item.id)).toEqual(['a', 'b']);
    expect(read.mock.calls[1]).toEqual(['pending', 'a']);
    list.more();
    await flush();
    expect(state()).toMatchObject({ rows: null, failure: 'Не удалось загрузить данные. Попробуйте ещё раз немного позже.' });
  });

  it('counts an answer without a list as an empty page', async () => {
    const { list, state } = listWith([answer({ pending: 0 })]);
    list.open('approved');
    await flush();
    expect(state()).toMatchObject({ tab: 'approved', rows: [], failure: null });
  });

  it.each([
    ['a confirmed decision', answer({ ok: true })],
    ['one another manager made first', answer(null, 409, { error: 'join-request-decided' })],
  ])('removes the row and lowers the count for %s', async (_, decision) => {
    const { list, state } = listWith([answer({ requests: [row('a'), row('b')], pending: 2 })], decision);
    list.open('pending');
    await flush();
    expect(await list.decide('a', 'approve')).toBe(true);
    expect(state()).toMatchObject({ pending: 1, refusals: {} });
    expect(state().rows?.map((item) => item.id)).toEqual(['b']);
  });

  it.each([
    [answer(null, 409, { error: 'banned' }), 'Этот человек в бане на сервере — сначала снимите бан.'],
    [answer(null, 409, { error: 'too-many-guilds' }), 'У этого человека уже предельное число серверов — вступить он сейчас не может.'],
    [answer(null, 0), 'Нет связи с сервером.'],
  ])('keeps the row and says why under it: %#', async (decision, text) => {
    const { list, state } = listWith([answer({ requests: [row('a')], pending: 1 })], decision);
    list.open('pending');
    await flush();
    expect(await list.decide('a', 'reject', 'нет')).toBe(false);
    expect(state().refusals.a).toBe(text);
    expect(state().rows).toHaveLength(1);
  });
});

describe('how long ago', () => {
  const now = Date.parse('2026-12-19T12:00:00Z');
  it.each([
    [now + 5_000, 'только что'],
    [now - 59_000, 'только что'],
    [now - 21 * 60_000, '21 минуту назад'],
    [now - 3 * 3_600_000, '3 часа назад'],
    [now - 11 * 86_400_000, '11 дней назад'],
    [now - 62 * 86_400_000, '2 месяца назад'],
    [now - 800 * 86_400_000, '2 года назад'],
    [now - 5 * 365 * 86_400_000, '5 лет назад'],
  ])('%s', (then, text) => expect(requestAge(new Date(then).toISOString(), now)).toBe(text));

  it('calls an unreadable date "только что"', () => expect(requestAge('вчера', now)).toBe('только что'));
});
