// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../services/session/sessionCore';
import { useSession } from '../../services/session/useSession';
import { Feed } from '../chat/messageFeed';
import { init, teardown } from './lifecycle';
import { flushLocalWrites } from '../core/localWrites';
import { setDraft } from '../chat/drafts';
import { setupRestStub, rest } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

vi.mock('../../services/gateway/connectGateway', () => ({
  connectGateway: () => ({ send: () => true, close: () => undefined, отозвать: () => 0, поколение: () => 1 }),
}));

setupRestStub();

describe('a session ends and another account signs in', () => {
  it('sees nothing of the first account, and the first account’s late answers are dropped', async () => {
    let lateBootstrap: (response: Response) => void = () => undefined;
    const stubbed = globalThis.fetch;
    vi.stubGlobal('fetch', (url: string, init?: RequestInit) =>
      url.startsWith('/api/me/bootstrap') ? new Promise<Response>((resolve) => (lateBootstrap = resolve)) : stubbed(url, init),
    );
    rest.answer = () => ({ status: 503, body: {} });
    init();
    setDraft('c1', 'черновик первого');
    setApp({ unread: { c1: 3 }, messages: { c1: Feed.empty }, view: 'guild', currentGuildId: 'g1' });
    flushLocalWrites();

    teardown();
    sessionCore.lifetime = { epoch: sessionCore.epoch, actor: 'second' } as never;
    useSession.setState({ user: { steamId64: 'second', name: 'Боб', avatar: null, status: 'online' } });
    const answer = { dms: [{ id: 'd1', type: 'dm', members: [] }], friends: { friends: [{ steamId64: 'f1' }] }, unread: { непрочитано: { c1: 9 } }, mutes: {}, supportUnread: 5 };
    lateBootstrap(new Response(JSON.stringify(answer), { status: 200, headers: { 'content-type': 'application/json' } }));
    await vi.advanceTimersByTimeAsync(100);

    const state = app();
    expect({ drafts: state.drafts, unread: state.unread, messages: state.messages, dms: state.dms, friends: state.friends, supportUnread: state.supportUnread, view: state.view }).toEqual({
      drafts: {},
      unread: {},
      messages: {},
      dms: [],
      friends: [],
      supportUnread: 0,
      view: 'home',
    });
  });
});

describe('the start of a session', () => {
  it('keeps saved list orders and mutes that the sign-in record does not carry', () => {
    rest.answer = () => ({ status: 503, body: {} });
    localStorage.setItem('quoval_dm_order', JSON.stringify(['d1']));
    setApp({ dmOrder: ['d1'], mutes: { c1: null } });
    useSession.setState({ user: { steamId64: useSession.getState().user!.steamId64, name: 'Алиса', avatar: null, status: 'online', guildOrder: ['g2', 'g1'] } });
    init();
    flushLocalWrites();
    expect({ dmOrder: app().dmOrder, guildOrder: app().guildOrder, mutes: app().mutes }).toEqual({ dmOrder: ['d1'], guildOrder: ['g2', 'g1'], mutes: { c1: null } });
    expect(JSON.parse(localStorage.getItem('quoval_dm_order') ?? 'null')).toEqual(['d1']);
    teardown();
  });
});
