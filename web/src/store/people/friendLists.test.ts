// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { ensureFriends, loadAdminAttention, loadMoreIncoming, loadSupportUnread, числоВходящих } from './friendLists';
import { holdAnswers, rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';
import { useSession } from '../../services/session/useSession';

setupRestStub();

const person = (steamId64: string, at = '2026-01-01T00:00:00Z') => ({ steamId64, name: steamId64, at });

describe('friend lists', () => {
  it('loads once and keeps only person records', async () => {
    rest.answer = () => ({ status: 200, body: { friends: [person('1'), { name: 'без id' }], incoming: [person('2')], outgoing: [], incomingTotal: 5 } });
    await Promise.all([ensureFriends(), ensureFriends()]);
    await ensureFriends();
    expect(rest.fetches).toHaveLength(1);
    expect(app()).toMatchObject({ friends: [person('1')], incoming: [person('2')], incomingTotal: 5, friendsLoaded: true });
    expect(числоВходящих()).toBe(5);
  });

  it('pages older requests after the last listed one, without repeats', async () => {
    setApp({ incoming: [person('2', 't2')], incomingTotal: 0 });
    rest.answer = () => ({ status: 200, body: [person('2', 't2'), person('3', 't1')] });
    expect(await loadMoreIncoming()).toEqual({ kind: 'loaded', added: 1 });
    expect(rest.fetches[0].url).toBe('/api/friends/incoming?at=t2&id=2');
    expect(app().incoming.map((item) => item.steamId64)).toEqual(['2', '3']);
    expect(числоВходящих()).toBe(2);
  });

  it('answers busy while a page is on its way, and tells refusals and broken replies apart', async () => {
    setApp({ incoming: [person('2', 't2')] });
    rest.answer = () => ({ status: 200, body: [] });
    const release = holdAnswers((url) => url.startsWith('/api/friends/incoming'));
    const first = loadMoreIncoming();
    expect(await loadMoreIncoming()).toEqual({ kind: 'busy' });
    release();
    expect(await first).toEqual({ kind: 'loaded', added: 0 });
    rest.answer = () => ({ status: 429, body: { error: 'rate-limited' } });
    expect(await loadMoreIncoming()).toMatchObject({ kind: 'refused', outcome: { status: 429 } });
    rest.answer = () => ({ status: 200, body: { nothing: true } });
    expect(await loadMoreIncoming()).toEqual({ kind: 'failed' });
  });
});

describe('counters', () => {
  it('staff attention is stored, and a failure is recorded with its reason', async () => {
    useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online', isAdmin: true } as never });
    rest.answer = () => ({ status: 200, body: { reports: 3, appeals: 1, note: 'x' } });
    await loadAdminAttention();
    expect(app()).toMatchObject({ adminAttention: { reports: 3, support: 0, appeals: 1 }, adminAttentionFailed: null });
    rest.answer = () => ({ status: 500 });
    await loadAdminAttention();
    expect(app()).toMatchObject({ adminAttention: { reports: 3, appeals: 1 }, adminAttentionFailed: 'Не удалось загрузить данные. Попробуйте ещё раз немного позже.' });
  });

  it('staff attention is not asked for by a person who is not an operator, and a late reading is dropped', async () => {
    useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online' } as never });
    await loadAdminAttention();
    expect(rest.fetches).toEqual([]);
    useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', avatar: null, status: 'online', isAdmin: true } as never });
    // The first reading is held back and answers last, with the older counts.
    let release: () => void = () => undefined;
    const gate = new Promise<void>((done) => (release = done));
    const inner = globalThis.fetch;
    let calls = 0;
    vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => (++calls === 1 ? gate.then(() => inner(url, init)) : inner(url, init)));
    let answers = 0;
    rest.answer = () => ({ status: 200, body: ++answers === 1 ? { reports: 2, support: 2, appeals: 2 } : { reports: 1, support: 1, appeals: 1 } });
    const older = loadAdminAttention();
    await loadAdminAttention();
    release();
    await older;
    expect(app().adminAttention).toEqual({ reports: 2, support: 2, appeals: 2 });
  });

  it.each([
    { body: { unread: 4 }, count: 4 },
    { body: 2, count: 2 },
    { body: { unread: -1 }, count: 0 },
  ])('support unread from $body is $count', async ({ body, count }) => {
    rest.answer = () => ({ status: 200, body });
    await loadSupportUnread();
    expect(app().supportUnread).toBe(count);
  });
});
