// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
// The store is loaded up front, as in the frame, so its on-demand import is at once.
import { navigationGuard } from '../../store';
import { useApp } from '../../store/core/useApp';
import { takeRememberedPlace } from '../../services/session/placeMemory';
import { useSession } from '../../services/session/useSession';
import { открытьАдресУведомления, разобратьАдресУведомления } from './notifyRoute';

describe('notification addresses', () => {
  it.each([
    { address: '/channels/g1/c1/m1', target: { вид: 'канал', цель: { guildId: 'g1', channelId: 'c1', messageId: 'm1' } } },
    { address: '/channels/@me/d1', target: { вид: 'канал', цель: { guildId: '', channelId: 'd1' } } },
    { address: '/channels/g1/c1?thread=t1', target: { вид: 'канал', цель: { guildId: 'g1', channelId: 'c1', threadId: 't1' } } },
    { address: '/channels/@me/', target: { вид: 'дом' } },
    { address: '/events/g1/e1', target: { вид: 'событие', guildId: 'g1', eventId: 'e1' } },
    { address: '/?support=1', target: { вид: 'поддержка' } },
    { address: '/?admin=1', target: { вид: 'админка' } },
    { address: '//evil.test/channels/g1/c1', target: { вид: 'корень' } },
    { address: '//x', target: { вид: 'корень' } },
    { address: '/\\evil.test/channels/g1/c1', target: { вид: 'корень' } },
    { address: '/\t/evil.test/channels/g1/c1', target: { вид: 'корень' } },
    { address: 'https://quoval.test/channels/g1/c1', target: { вид: 'корень' } },
    { address: '/settings', target: { вид: 'корень' } },
  ])('$address → $target.вид', ({ address, target }) => {
    expect(разобратьАдресУведомления(address)).toMatchObject(target);
  });
});

describe('opening a notification address', () => {
  beforeEach(() => {
    localStorage.clear();
    history.replaceState(null, '', '/');
  });

  it.each([
    { address: '/channels/g1/c1/m1', kept: { guildId: 'g1', channelId: 'c1', messageId: 'm1' } },
    { address: '/events/g1/e1', kept: { guildId: 'g1', eventId: 'e1' } },
    { address: '/channels/@me', kept: null },
  ])('signed out, $address is kept for after sign-in: $kept', async ({ address, kept }) => {
    useSession.setState({ status: 'out', user: null });
    await открытьАдресУведомления(address);
    expect(location.pathname).toBe('/');
    expect(takeRememberedPlace()).toEqual(kept);
  });

  it.each([
    { address: '/channels/@me/', path: '/channels/@me' },
    { address: '/channels/g1/c1?thread=t1', path: '/channels/g1/c1?thread=t1' },
    { address: '/settings', path: '/' },
  ])('signed in, $address moves the page to $path', async ({ address, path }) => {
    useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса' } as never });
    await открытьАдресУведомления(address);
    expect(location.pathname + location.search).toBe(path);
  });
});

describe('notification clicks in a row', () => {
  const signIn = (staff = false) => useSession.setState({ status: 'in', user: { steamId64: '76561198000000001', name: 'Алиса', isAdmin: staff } as never });
  beforeEach(() => {
    localStorage.clear();
    history.replaceState(null, '', '/');
  });
  afterEach(() => vi.useRealTimers());

  it('a second click overtakes the first before it opens anything', async () => {
    signIn();
    navigationGuard.mark('home');
    const first = открытьАдресУведомления('/events/g1/e1');
    const second = открытьАдресУведомления('/channels/@me/');
    await Promise.all([first, second]);
    expect(navigationGuard.latest()).toMatchObject({ view: 'home' });
    expect(location.pathname).toBe('/channels/@me');
  });

  it('a caller whose click is no longer current opens nothing', async () => {
    signIn();
    await открытьАдресУведомления('/channels/@me/', { current: () => false });
    expect(location.pathname).toBe('/');
  });

  it.each([
    { staff: false, view: 'home' },
    { staff: true, view: 'admin' },
  ])('the staff console opens only for staff ($staff)', async ({ staff, view }) => {
    signIn(staff);
    useApp.setState({ view: 'home' });
    await открытьАдресУведомления('/?admin=1');
    expect(useApp.getState().view).toBe(view);
    await открытьАдресУведомления('/?support=1');
    expect(useApp.getState().view).toBe('support');
  });

  it('an event clicked while signed out is kept for an hour, and not longer', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-12-16T10:00:00Z'));
    useSession.setState({ status: 'out', user: null });
    await открытьАдресУведомления('/events/g1/e1');
    const at = Date.now();
    expect(takeRememberedPlace(at + 59 * 60_000)).toEqual({ guildId: 'g1', eventId: 'e1' });
    await открытьАдресУведомления('/events/g1/e1');
    expect(takeRememberedPlace(at + 61 * 60_000)).toBeNull();
  });
});
