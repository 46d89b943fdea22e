import { beforeEach, describe, expect, it } from 'vitest';
import { takeRememberedPlace } from '../session/placeMemory';
import { useSession } from '../session/useSession';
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
