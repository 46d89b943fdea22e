// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import { rest, setupRestStub } from '../core/restStubForTests';
import { loadUnread, reconcilePersisted } from './unreadCounts';
import { app, setApp } from '../core/useApp';

setupRestStub();

const at = (minute: number) => new Date(Date.UTC(2026, 0, 1, 0, minute)).toISOString();

describe('unread counts', () => {
  it('counts channels with newer messages, keeps counts already shown, and marks newer mentions', async () => {
    setApp({ lastRead: { a: at(5), b: at(5), c: at(5), d: at(5) }, unread: { d: 7 }, mentioned: {} });
    rest.answer = () => ({
      status: 200,
      body: {
        reads: { a: at(9), b: at(9), c: at(1), d: at(9), e: at(2) },
        channelGuild: { a: 'g1', b: 'g1' },
        mentionReads: { b: at(8), c: at(4) },
        myRoleIds: ['r1'],
        settingsGuilds: ['g1'],
        непрочитано: { a: 3, d: 2 },
      },
    });
    expect(await loadUnread()).toBe(true);
    expect(app().unread).toEqual({ a: 3, b: 1, d: 7, e: 1 });
    expect(app().mentioned).toEqual({ b: true });
    expect(app().channelGuild).toEqual({ a: 'g1', b: 'g1' });
    expect([...app().myRoleIds]).toEqual(['r1']);
    expect([...app().settingsGuilds]).toEqual(['g1']);
  });

  it('a call during a load makes it run once more and the first answer is not applied', async () => {
    const answers = [{ reads: { a: at(9) } }, { reads: { b: at(9) } }];
    const waiting: ((response: Response) => void)[] = [];
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => waiting.push(resolve))));
    const first = loadUnread();
    const second = loadUnread();
    expect(second).toBe(first);
    await vi.waitFor(() => expect(waiting).toHaveLength(1));
    waiting.shift()!(new Response(JSON.stringify(answers[0]), { status: 200 }));
    await vi.waitFor(() => expect(waiting).toHaveLength(1));
    waiting.shift()!(new Response(JSON.stringify(answers[1]), { status: 200 }));
    expect(await first).toBe(true);
    expect(app().unread).toEqual({ b: 1 });
  });

  it('a load asked for again is not run once more after sign-out', async () => {
    const waiting: ((response: Response) => void)[] = [];
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => waiting.push(resolve))));
    const first = loadUnread();
    void loadUnread();
    await vi.waitFor(() => expect(waiting).toHaveLength(1));
    sessionCore.lifetime = null;
    useSession.setState({ status: 'out', user: null });
    waiting.shift()!(new Response(JSON.stringify({ reads: {} }), { status: 200 }));
    expect(await first).toBe(false);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('an answer that never comes is given up after 20 s', async () => {
    vi.stubGlobal('fetch', vi.fn(() => new Promise(() => {})));
    const load = loadUnread();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await load).toBe(false);
  });
});

describe('read state of the sign-in record', () => {
  it('keeps 500 channel guilds, those with read state first, and forgets read state known nowhere', () => {
    const channelGuild = Object.fromEntries(Array.from({ length: 520 }, (_, index) => [`c${index}`, 'g1']));
    setApp({ channelGuild, lastRead: { c519: at(1), lost: at(1), d1: at(1) }, unread: { c518: 1 }, dms: [{ id: 'd1' }] as never });
    reconcilePersisted();
    expect(Object.keys(app().channelGuild)).toHaveLength(500);
    expect(app().channelGuild).toHaveProperty('c519');
    expect(app().channelGuild).toHaveProperty('c518');
    expect(app().lastRead).toEqual({ c519: at(1), d1: at(1) });
  });
});
