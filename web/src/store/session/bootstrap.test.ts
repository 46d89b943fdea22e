// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { loadBootstrap, ждатьСтарт, resetBootstrap } from './bootstrap';
import { flushLocalWrites } from '../core/localWrites';
import { rest, setupRestStub, type Answer } from '../core/restStubForTests';
import { toggleDmPin, resetDms } from '../people/social';
import { reconcilePersisted } from '../chat/unreadCounts';
import { app, setApp } from '../core/useApp';

setupRestStub();

const body = (extra: Record<string, unknown> = {}) => ({
  dms: [],
  friends: { friends: [], incoming: [], outgoing: [] },
  unread: { непрочитано: {} },
  mutes: {},
  ...extra,
});

function answerBootstrap(answer: Answer): void {
  rest.answer = (url) => (url.startsWith('/api/me/bootstrap') ? answer : { status: 200, body: {} });
}

describe('bootstrap', () => {
  it('holds the start waiters through 503 retries and releases them at the end', async () => {
    answerBootstrap({ status: 503, body: { retryAfterMs: 1500 } });
    const first = loadBootstrap();
    let released = false;
    void ждатьСтарт().then(() => (released = true));
    const aborted = new AbortController();
    let gaveUp = false;
    void ждатьСтарт(aborted.signal).then(() => (gaveUp = true));
    aborted.abort();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await first).toBe(true);
    expect({ released, gaveUp }).toEqual({ released: false, gaveUp: true });
    answerBootstrap({ status: 200, body: body({ supportUnread: 3 }) });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(released).toBe(true);
    expect(app().supportUnread).toBe(3);
    await loadBootstrap();
    expect(rest.fetches.at(-1)?.url).toBe('/api/me/bootstrap?reads=1');
  });

  it.each<[string, Answer]>([
    ['503 whose body names a wait beyond what a timer holds', { status: 503, body: { retryAfterMs: 1e13 } }],
    ['429 whose retry-after header names such a wait', { status: 429, headers: { 'retry-after': '99999999999' } }],
  ])('%s is not asked again within minutes', async (_, answer) => {
    answerBootstrap(answer);
    const first = loadBootstrap();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(await first).toBe(true);
    const asked = rest.fetches.filter((call) => call.url.startsWith('/api/me/bootstrap')).length;
    await vi.advanceTimersByTimeAsync(600_000);
    expect(rest.fetches.filter((call) => call.url.startsWith('/api/me/bootstrap'))).toHaveLength(asked);
  });

  it('a newer bootstrap wins over an older answer that comes late', async () => {
    let lateAnswer: (response: Response) => void = () => undefined;
    const stubbed = globalThis.fetch;
    let first = true;
    vi.stubGlobal('fetch', (url: string, init?: RequestInit) => {
      if (url.startsWith('/api/me/bootstrap') && first) {
        first = false;
        return new Promise<Response>((resolve) => (lateAnswer = resolve));
      }
      return stubbed(url, init);
    });
    answerBootstrap({ status: 200, body: body({ supportUnread: 2 }) });
    const older = loadBootstrap();
    await vi.advanceTimersByTimeAsync(0);
    expect(await loadBootstrap()).toBe(true);
    lateAnswer(new Response(JSON.stringify(body({ supportUnread: 9 })), { status: 200, headers: { 'content-type': 'application/json' } }));
    expect(await older).toBe(false);
    expect(app().supportUnread).toBe(2);
  });

  it.each([
    { name: 'a body without mutes', answer: { status: 200, body: { dms: [], friends: {}, unread: {} } }, friends: false, result: false, retried: false },
    { name: 'a refusal', answer: { status: 500, body: { error: 'x' } }, friends: false, result: false, retried: false },
    { name: '429 before friends are loaded', answer: { status: 429, body: {} }, friends: false, result: true, retried: true },
    { name: '429 once friends are loaded', answer: { status: 429, body: {} }, friends: true, result: false, retried: false },
  ])('$name', async ({ answer, friends, result, retried }) => {
    setApp({ friendsLoaded: friends });
    answerBootstrap(answer);
    expect(await loadBootstrap()).toBe(result);
    let released = false;
    void ждатьСтарт().then(() => (released = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(released).toBe(!retried);
    resetBootstrap();
  });

  it('seeds the optional slices', async () => {
    answerBootstrap({
      status: 200,
      body: body({
        dmPins: ['d1'],
        blocks: [{ steamId64: 'b1' }, { nobody: true }],
        ignores: [{ steamId64: 'i1' }],
        активные: { разрешили: ['u1'], контакты: [{ steamId64: 'u1', name: 'Аня' }] },
        officialGuild: { id: 'og', name: 'Официальный', icon: null, ownerId: 'x' },
        guilds: [{ id: 'g1', name: 'Сервер', icon: null, ownerId: 'x' }, { id: 'broken' }],
      }),
    });
    expect(await loadBootstrap()).toBe(true);
    const state = app();
    expect(state.dmPins).toEqual(['d1']);
    expect(state.blocked.map((person) => person.steamId64)).toEqual(['b1']);
    expect(state.ignored.map((person) => person.steamId64)).toEqual(['i1']);
    expect([...(state.активныеРазрешили ?? [])]).toEqual(['u1']);
    expect(state.контакты).toHaveLength(1);
    expect(state.officialGuild?.id).toBe('og');
    expect(state.guilds.map((guild) => guild.id)).toEqual(['g1']);
  });

  it('a pin change still being saved is not overwritten by the pins of the answer', async () => {
    toggleDmPin('d2');
    answerBootstrap({ status: 200, body: body({ dmPins: ['d1'] }) });
    expect(await loadBootstrap()).toBe(true);
    expect(app().dmPins).toEqual(['d2']);
    await vi.advanceTimersByTimeAsync(500);
    expect(rest.fetches.find((call) => call.url === '/api/me/dm-pins')?.body).toEqual({ pins: ['d2'] });
    resetDms();
  });

  it('merges the older per-guild collapsed keys once and sends the merge back', async () => {
    localStorage.setItem('quoval_cat_collapsed_g1', JSON.stringify(['k2', 'k3']));
    answerBootstrap({ status: 200, body: body({ collapsed: ['k1', 'k2'] }) });
    await loadBootstrap();
    expect(app().collapsed).toEqual(['k1', 'k2', 'k3']);
    expect(rest.fetches.find((call) => call.url === '/api/me/collapsed')).toMatchObject({ method: 'PUT', body: { collapsed: ['k1', 'k2', 'k3'] } });
    flushLocalWrites();
    expect(localStorage.getItem('quoval_cat_collapsed_g1')).toBeNull();
    expect(JSON.parse(localStorage.getItem('quoval_cat_collapsed_all')!)).toEqual(['k1', 'k2', 'k3']);
    rest.fetches = [];
    await loadBootstrap();
    expect(rest.fetches.some((call) => call.url === '/api/me/collapsed')).toBe(false);
  });
});

describe('reconcilePersisted', () => {
  it('cuts the channel map to 500, bare entries first, and drops read state of unknown channels', () => {
    const channelGuild: Record<string, string> = {};
    const lastRead: Record<string, string> = {};
    for (let n = 0; n < 600; n += 1) channelGuild[`c${n}`] = 'g1';
    for (let n = 0; n < 50; n += 1) lastRead[`c${n}`] = '2024-01-01T00:00:00.000Z';
    setApp({
      channelGuild,
      lastRead: { ...lastRead, lost: '2024-01-01T00:00:00.000Z', d1: '2024-01-01T00:00:00.000Z' },
      unread: { lost: 2, d1: 1 },
      mentioned: { lost: true },
      dms: [{ id: 'd1' }] as never,
    });
    reconcilePersisted();
    const kept = Object.keys(app().channelGuild);
    expect(kept).toHaveLength(500);
    expect(kept).toEqual(expect.arrayContaining(Object.keys(lastRead)));
    expect(app().unread).toEqual({ d1: 1 });
    expect(app().mentioned).toEqual({});
    expect(Object.keys(app().lastRead).sort()).toEqual([...Object.keys(lastRead), 'd1'].sort());
  });
});
