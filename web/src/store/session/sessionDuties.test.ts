// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { rest, setupRestStub, holdAnswers } from '../core/restStubForTests';
import { selectGuild } from '../guilds/guildLoad';
import { afterReconnect, firstLoad, watchPage } from './sessionDuties';
import { app, setApp } from '../core/useApp';

setupRestStub();

const hold = (prefix: string) => holdAnswers((url) => url.startsWith(prefix));

const guild = (id: string) => ({ id, name: id, icon: null, ownerId: 'x', categories: [], channels: [], members: [] });

describe('a reconnect', () => {
  it('leaves a guild that is still opening to its own load', async () => {
    setApp({ guild: guild('g0') as never, currentGuildId: 'g0', view: 'guild' });
    rest.answer = (url) => (url === '/api/guilds/g1' ? { status: 200, body: guild('g1') } : url === '/api/guilds/g0' ? { status: 200, body: guild('g0') } : { status: 200, body: {} });
    const release = hold('/api/guilds/g1');
    const opening = selectGuild('g1');
    afterReconnect();
    release();
    await opening;
    await vi.advanceTimersByTimeAsync(0);
    expect(app()).toMatchObject({ currentGuildId: 'g1', guild: expect.objectContaining({ id: 'g1' }), guildLoading: null });
  });
});

describe('the first load', () => {
  it.each([
    { signedOut: false, apart: true },
    { signedOut: true, apart: false },
  ])('loads the slices apart only when the bootstrap failed within the session (signed out: $signedOut)', async ({ signedOut, apart }) => {
    const release = hold('/api/me/bootstrap');
    rest.answer = (url) => (url.startsWith('/api/me/bootstrap') ? { status: 500, body: { error: 'x' } } : { status: 200, body: [] });
    const loading = firstLoad();
    await vi.advanceTimersByTimeAsync(0);
    if (signedOut) useSession.setState({ status: 'out', user: null });
    release();
    await loading;
    expect(rest.fetches.some((call) => call.url === '/api/guilds')).toBe(apart);
  });
});

describe('the page in view', () => {
  it('the window becoming active marks the open channel read; becoming inactive does not', () => {
    const focus = vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    setApp({ view: 'guild', currentChannelId: 'c1', unread: { c1: 3 } });
    const stop = watchPage();
    window.dispatchEvent(new Event('blur'));
    expect(app().unread.c1).toBe(3);
    focus.mockReturnValue(true);
    window.dispatchEvent(new Event('focus'));
    expect(app().unread.c1).toBe(0);
    setApp({ unread: { c1: 2 } });
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('pagehide'));
    expect(app().unread.c1).toBe(2);
    stop();
    focus.mockRestore();
  });
});
