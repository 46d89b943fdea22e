// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { profileReadings, storeProfileReading } from '../../services/cache/profileReadings';
import { useSession } from '../../services/session/useSession';
import { installFrameHandlers, onEvent } from '../session/frames';
import { rest, setupRestStub } from '../core/restStubForTests';
import { listenToUserNotes } from './userNotes';
import { app, setApp } from '../core/useApp';

installFrameHandlers();

setupRestStub();

describe('frames about people', () => {
  it('active:seen changes the allowed set only once it is loaded', () => {
    onEvent({ t: 'active:seen', d: { userId: 'u1', visible: true } });
    expect(app().активныеРазрешили).toBeNull();
    setApp({ активныеРазрешили: new Set(['u2']) });
    onEvent({ t: 'active:seen', d: { userId: 'u1', visible: true } });
    onEvent({ t: 'active:seen', d: { userId: 'u2', visible: false } });
    expect([...app().активныеРазрешили!]).toEqual(['u1']);
  });

  it.each([
    { t: 'blocks:sync', url: '/api/me/blocks', field: 'blocked' as const, profilesDropped: true },
    { t: 'ignores:sync', url: '/api/me/ignores', field: 'ignored' as const, profilesDropped: false },
  ])('$t reloads the list', async ({ t, url, field, profilesDropped }) => {
    storeProfileReading('u9:profile', {});
    rest.answer = () => ({ status: 200, body: [{ steamId64: 'p1' }] });
    onEvent({ t, d: {} });
    await vi.advanceTimersByTimeAsync(0);
    expect(rest.fetches.map((call) => call.url)).toEqual([url]);
    expect(app()[field].map((person) => person.steamId64)).toEqual(['p1']);
    expect(profileReadings.has('u9:profile')).toBe(!profilesDropped);
  });

  it('profile:changed drops only that person’s profile readings', () => {
    storeProfileReading('u1:profile', {});
    storeProfileReading('u2:profile', {});
    onEvent({ t: 'profile:changed', d: 'u1' });
    expect([profileReadings.has('u1:profile'), profileReadings.has('u2:profile')]).toEqual([false, true]);
  });

  it('user:note reaches the notes module', () => {
    const heard = vi.fn();
    listenToUserNotes(heard);
    onEvent({ t: 'user:note', d: { userId: 'u1', note: 'друг детства' } });
    listenToUserNotes(null);
    expect(heard).toHaveBeenCalledWith('u1', 'друг детства');
  });

  it.each([
    { name: 'a request', t: 'friend:request', status: 'online', ignored: false, shown: { title: 'Аня', body: 'Заявка в друзья', tag: 'friend:u1' } },
    { name: 'an acceptance', t: 'friend:accept', status: 'online', ignored: false, shown: { title: 'Аня', body: 'Теперь вы друзья', tag: 'friend:u1' } },
    { name: 'an ignored person', t: 'friend:request', status: 'online', ignored: true, shown: null },
    { name: 'do-not-disturb', t: 'friend:accept', status: 'dnd', ignored: false, shown: null },
  ])('$name: a system notification when due', ({ t, status, ignored, shown }) => {
    const notices: { title: string; body: string; tag: string }[] = [];
    vi.stubGlobal(
      'Notification',
      Object.assign(
        function (this: unknown, title: string, options: { body: string; tag: string }) {
          notices.push({ title, body: options.body, tag: options.tag });
        },
        { permission: 'granted' },
      ),
    );
    vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    useSession.setState({ user: { ...useSession.getState().user!, status } });
    if (ignored) setApp({ ignored: [{ steamId64: 'u1' }] });
    onEvent({ t, d: { from: { steamId64: 'u1', name: 'Аня' } } });
    expect(notices).toEqual(shown ? [shown] : []);
  });
});
