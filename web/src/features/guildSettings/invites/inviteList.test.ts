import { describe, expect, it, vi } from 'vitest';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { MANAGERS_MAKE_UNLIMITED } from '../../../shared/inviteTerms';
import { readInvitePage } from '../../../shared/wire/guildInvites';
import { createInviteList } from './inviteList';

const invite = (code: string, extra: Record<string, unknown> = {}) => ({
  code, createdBy: 'u1', createdByName: 'Алиса', createdByAvatar: null, createdAt: '2026-12-01T10:00:00.000Z', expiresAt: null, maxUses: 0, uses: 0, ...extra,
});
const page = (codes: string[], cursor: string | null = null) => ({ invites: codes.map((code) => invite(code)), ещёСсылки: cursor !== null, nextCursor: cursor });
const answer = (body: unknown, status = 200, отказ: Record<string, unknown> | null = null): RequestOutcome => ({ ok: status >= 200 && status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ });
const flush = () => new Promise((done) => setTimeout(done, 0));

function deferred() {
  let settle!: (outcome: RequestOutcome) => void;
  const promise = new Promise<RequestOutcome>((done) => (settle = done));
  return { promise, settle };
}

function listWith({ reads = [] as (RequestOutcome | Promise<RequestOutcome>)[], create = answer({ code: 'New00001' }, 201), revoke = answer({ ok: true }) } = {}) {
  const read = vi.fn(async (cursor: string | null) => {
    void cursor;
    return (await reads.shift()) ?? answer(page([]));
  });
  const toast = vi.fn();
  const list = createInviteList({ read, create: vi.fn(async () => create), revoke: vi.fn(async () => revoke), isCurrent: () => true, toast });
  return { list, read, toast, state: () => list.store.getState() };
}

describe('invite pages', () => {
  it.each([
    ['more rows announced with the cursor that was sent', page(['AAAA0001'], 'c1'), 'c1'],
    ['more rows announced on an empty page', page([], 'c2'), null],
    ['more rows without a cursor', { invites: [invite('AAAA0001')], ещёСсылки: true, nextCursor: null }, null],
    ['a cursor without more rows', { invites: [invite('AAAA0001')], ещёСсылки: false, nextCursor: 'c1' }, null],
    ['a blank cursor', { invites: [invite('AAAA0001')], ещёСсылки: true, nextCursor: '  ' }, null],
    ['a repeated code', page(['AAAA0001', 'AAAA0001']), null],
    ['a row with six roles', { invites: [invite('AAAA0001', { roleIds: ['1', '2', '3', '4', '5', '6'] })] }, null],
    ['a more-flag that is not a boolean', { invites: [], ещёСсылки: 'да' }, null],
  ])('fail the load for %s', (_, body, sent) => expect(readInvitePage(body, sent)).toBeNull());

  it('take a page with a new cursor, and a last page without one', () => {
    expect(readInvitePage(page(['AAAA0001'], 'c2'), 'c1')).toEqual({ invites: [invite('AAAA0001')], more: true, cursor: 'c2' });
    expect(readInvitePage({ invites: [] }, null)).toEqual({ invites: [], more: false, cursor: null });
  });
});

describe('the invite list', () => {
  it('never shows a failed first load as empty, keeps rows with a stale note later, and names a standing restriction', async () => {
    const { list, state } = listWith({ reads: [answer(null, 500), answer(page(['AAAA0001'])), answer(null, 0)] });
    list.load();
    await flush();
    expect(state()).toMatchObject({ rows: null, firstFailed: true });
    list.load();
    await flush();
    list.load();
    await flush();
    expect(state()).toMatchObject({ rows: [invite('AAAA0001')], stale: true });
    const restricted = listWith({ reads: [answer(null, 403, { error: 'standing', message: 'Ограничение' })] });
    restricted.list.load();
    await flush();
    expect(restricted.state().unavailable).toContain('Ограничение');
  });

  it('drops the answer of a load replaced by a newer one', async () => {
    const late = deferred();
    const { list, state } = listWith({ reads: [late.promise, answer(page(['NEW00001']))] });
    list.load();
    list.load();
    await flush();
    late.settle(answer(page(['OLD00001'])));
    await flush();
    expect(state().rows?.map((row) => row.code)).toEqual(['NEW00001']);
  });

  it('appends further pages without repeats, refuses more while a load runs, and marks a failed page stale', async () => {
    const running = deferred();
    const { list, read, state } = listWith({ reads: [answer(page(['AAAA0002', 'AAAA0001'], 'c1')), answer({ invites: [invite('AAAA0001'), invite('AAAA0000')], ещёСсылки: true, nextCursor: 'c2' }), running.promise, answer(null, 502)] });
    list.load();
    await flush();
    list.loadMore();
    await flush();
    expect(state().rows?.map((row) => row.code)).toEqual(['AAAA0002', 'AAAA0001', 'AAAA0000']);
    expect(read.mock.calls[1][0]).toBe('c1');
    list.load();
    list.loadMore();
    expect(read).toHaveBeenCalledTimes(3);
    running.settle(answer(page(['AAAA0002'], 'c9')));
    await flush();
    list.loadMore();
    await flush();
    expect(state()).toMatchObject({ stale: true, loadingMore: false });
  });

  it('tells what the service cut from an endless unlimited link, then reads the list again', async () => {
    const granted = { code: 'Cut00001', createdAt: '2026-12-01T10:00:00.000Z', expiresAt: '2026-12-02T10:00:00.000Z', maxUses: 10, uses: 0 };
    const { list, read, toast } = listWith({ create: answer(granted, 201) });
    expect(await list.create({ часов: 0, входов: 0 })).toBe(true);
    expect(toast).toHaveBeenCalledWith('inv-reduced-Cut00001', `Ссылка создана на сутки и на 10 входов. ${MANAGERS_MAKE_UNLIMITED}`);
    expect(read).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['an account restriction', answer(null, 403, { error: 'standing', message: 'Запрет' }), /^Запрет\. Подробности/],
    ['too many requests', answer(null, 429, { error: 'too-fast', retryAfterMs: 5000 }), /^Слишком часто\. Можно снова через 5 с\.$/],
    ['a code of the service table', answer(null, 409, { error: 'too-many-invites' }), /^Приглашений слишком много/],
    ['an unknown refusal', answer(null, 400, { error: 'odd' }), /^Сервер отказал \(400\)\.$/],
  ])('explains a refused creation: %s', async (_, refusal, text) => {
    const { list, toast, state } = listWith({ create: refusal });
    expect(await list.create({ часов: 24, входов: 25 })).toBe(false);
    expect(toast.mock.calls[0][1]).toMatch(text);
    expect(state().unconfirmed).toBe(false);
  });

  it.each([
    ['a creation answered 502', (list: ReturnType<typeof listWith>['list']) => list.create({ часов: 24, входов: 25 }), { create: answer(null, 502) }],
    ['a creation applied with an unreadable answer', (list: ReturnType<typeof listWith>['list']) => list.create({ часов: 24, входов: 25 }), { create: answer({ nope: true }, 201) }],
    ['a close without an answer', (list: ReturnType<typeof listWith>['list']) => list.revoke('AAAA0001'), { revoke: answer(null, 0) }],
  ])('%s locks creating and closing until a load from "Обновить список" succeeds', async (_, act, options) => {
    const { list, state } = listWith({ ...options, reads: [answer(page(['AAAA0001'])), answer(page(['AAAA0001'])), answer(null, 500), answer(page(['AAAA0001']))] });
    list.load();
    await flush();
    await act(list);
    expect(state().unconfirmed).toBe(true);
    expect(await list.create({ часов: 1, входов: 1 })).toBe(false);
    list.load();
    await flush();
    expect(state().unconfirmed).toBe(true);
    list.load(true);
    await flush();
    expect(state().unconfirmed).toBe(true);
    list.load(true);
    await flush();
    expect(state().unconfirmed).toBe(false);
  });

  it('removes a closed row, silently on 404, says a refusal, and reads again when a load ran meanwhile', async () => {
    const gone = listWith({ reads: [answer(page(['AAAA0002', 'AAAA0001']))], revoke: answer(null, 404) });
    gone.list.load();
    await flush();
    await gone.list.revoke('AAAA0001');
    expect(gone.state().rows?.map((row) => row.code)).toEqual(['AAAA0002']);
    expect(gone.toast).not.toHaveBeenCalled();
    expect(gone.read).toHaveBeenCalledTimes(1);

    const refused = listWith({ reads: [answer(page(['AAAA0001']))], revoke: answer(null, 403) });
    refused.list.load();
    await flush();
    await refused.list.revoke('AAAA0001');
    expect(refused.toast).toHaveBeenCalledWith('inv-revoke-AAAA0001', 'Ссылка не закрыта (403).');
    expect(refused.state().rows).toHaveLength(1);

    const reading = deferred();
    const during = listWith({ reads: [reading.promise, answer(page(['AAAA0002']))] });
    during.list.load();
    await during.list.revoke('AAAA0001');
    reading.settle(answer(page(['AAAA0002', 'AAAA0001'])));
    await flush();
    expect(during.read).toHaveBeenCalledTimes(2);
    expect(during.state().rows?.map((row) => row.code)).toEqual(['AAAA0002']);
  });
});
