// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { ensureFriends, loadAdminAttention, loadMoreIncoming, loadSupportUnread, числоВходящих } from './friendLists';
import { holdAnswers, rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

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
  it('staff attention is stored, and a failure is recorded', async () => {
    rest.answer = () => ({ status: 200, body: { reports: 3, appeals: 1, note: 'x' } });
    await loadAdminAttention();
    expect(app()).toMatchObject({ adminAttention: { reports: 3, appeals: 1 }, adminAttentionFailed: false });
    rest.answer = () => ({ status: 500 });
    await loadAdminAttention();
    expect(app()).toMatchObject({ adminAttention: { reports: 3, appeals: 1 }, adminAttentionFailed: true });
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
