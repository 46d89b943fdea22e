// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { addressWriter, placeOfStore, stepOf } from '../../window/address';
import { attentionCount, iconMark, tabTitle } from '../../window/tabBadge';
import { clampSidebar } from './sidebarWidth';
import { mayStart, openFraction, opensOnRelease } from '../../window/drawerGesture';

const guild = { id: 'g', name: 'Клуб', channels: [{ id: 'c', name: 'общий', type: 'text' }, { id: 'v', name: 'Гостиная', type: 'voice' }] };
const base = {
  view: 'guild',
  guild,
  guildLoading: null,
  currentGuildId: 'g',
  currentChannelId: 'c',
  currentDmId: null,
  веткаСправа: null,
  threadParentId: null,
  unread: {},
  mentioned: {},
  mutes: {},
  channelGuild: {},
  incoming: [],
  incomingTotal: 0,
  dms: [],
  incomingCall: null,
  wsUp: true,
  everConnected: true,
} as never;
const state = (changes: object) => ({ ...(base as object), ...changes }) as never;

function fakeWindow(path: string) {
  const entries: { url: string; state: unknown }[] = [{ url: path, state: null }];
  const win = {
    location: {
      get pathname() {
        return new URL(entries.at(-1)!.url, 'http://x').pathname;
      },
      get search() {
        return new URL(entries.at(-1)!.url, 'http://x').search;
      },
    },
    history: {
      get state() {
        return entries.at(-1)!.state;
      },
      pushState: (next: unknown, _: string, url: string) => entries.push({ url, state: next }),
      replaceState: (next: unknown, _: string, url: string) => (entries[entries.length - 1] = { url, state: next }),
    },
  };
  return { win: win as never, entries };
}

describe('the address follows the place', () => {
  it('keeps the root address for home and pushes the next place after it', () => {
    const { win, entries } = fakeWindow('/');
    const writer = addressWriter(win);
    writer.write({ path: '/channels/@me', thread: null });
    writer.write({ path: '/channels/@me', thread: null });
    writer.write({ path: '/channels/g/c', thread: null });
    expect(entries).toEqual([
      { url: '/', state: { quovalМесто: 0 } },
      { url: '/channels/g/c', state: { quovalМесто: 1 } },
    ]);
  });

  it.each([
    ['a loaded server channel', {}, false, { path: '/channels/g/c', thread: null }],
    ['a thread of that channel', { веткаСправа: 't', threadParentId: 'c' }, false, { path: '/channels/g/c', thread: 't' }],
    ['a thread on a narrow screen', { веткаСправа: 't', threadParentId: 'c' }, true, { path: '/channels/g/c', thread: null }],
    ['a server still loading', { guildLoading: 'g' }, false, null],
    ['a direct message', { view: 'dm', currentDmId: 'd' }, false, { path: '/channels/@me/d', thread: null }],
    ['support', { view: 'support' }, false, { path: '/channels/@me', thread: null }],
  ])('%s', (_, changes, narrow, expected) => {
    expect(placeOfStore(state(changes), narrow)).toEqual(expected);
  });

  it('leaves a deep link alone until the store reaches it, then numbers entries from 0', () => {
    const { win, entries } = fakeWindow('/channels/g/c?thread=t');
    const writer = addressWriter(win);
    writer.write({ path: '/channels/@me', thread: null });
    expect(entries).toEqual([{ url: '/channels/g/c?thread=t', state: null }]);
    writer.write({ path: '/channels/g/c', thread: null });
    expect(entries).toEqual([{ url: '/channels/g/c?thread=t', state: { quovalМесто: 0 } }]);
    writer.write({ path: '/channels/g/c', thread: 't2' });
    writer.write({ path: '/channels/g/n', thread: null });
    writer.write({ path: '/channels/g/n', thread: null });
    expect(entries).toEqual([
      { url: '/channels/g/c?thread=t2', state: { quovalМесто: 0 } },
      { url: '/channels/g/n', state: { quovalМесто: 1 } },
    ]);
  });

  it.each([
    ['/channels/@me', { kind: 'home' }],
    ['/channels/@me/', { kind: 'home' }],
    ['/', { kind: 'home' }],
    ['/channels/g/c?thread=t', { kind: 'place', view: 'guild', place: { guildId: 'g', channelId: 'c', threadId: 't' } }],
    ['/channels/@me/d', { kind: 'place', view: 'dm', place: { guildId: '', channelId: 'd' } }],
    ['/channels/@me/d?thread=t', { kind: 'none' }],
    ['/settings', { kind: 'none' }],
  ])('a history step to %s', (address, expected) => {
    const url = new URL(address, 'http://x');
    expect(stepOf(url.pathname, url.search)).toEqual(expected);
  });
});

describe('tab title and icon', () => {
  it.each([
    ['nothing new', {}, '#общий · Клуб — QUORIN', null],
    ['120 unread', { unread: { c: 120 } }, '(99+) #общий · Клуб — QUORIN', 'number-9plus'],
    ['a muted channel with 30 unread and a mention', { unread: { c: 30, x: 2 }, mutes: { c: null }, mentioned: { c: true } }, '(3) #общий · Клуб — QUORIN', 'number-3'],
    ['a muted server', { unread: { c: 4 }, mutes: { g: null }, channelGuild: { c: 'g' } }, '#общий · Клуб — QUORIN', null],
    ['a voice channel, link lost', { currentChannelId: 'v', wsUp: false }, 'Нет связи · Гостиная · Клуб — QUORIN', null],
    ['a call coming in', { incomingCall: { channelId: 'd1', from: { id: 'u1', name: 'Вера' } } }, 'Звонит Вера — QUORIN', 'call'],
    ['a call from someone without a name', { incomingCall: { channelId: 'd1', from: { id: 'u1' } } }, '#общий · Клуб — QUORIN', 'call'],
    ['friend requests at home', { view: 'home', incomingTotal: 2 }, '(2) Друзья — QUORIN', 'number-2'],
  ])('%s', (_, changes, title, mark) => {
    expect(tabTitle(state(changes), 'me')).toBe(title);
    expect(iconMark(state(changes), false)).toBe(mark);
  });

  it('counts a muted channel with a mention once', () => {
    expect(attentionCount(state({ unread: { c: 30 }, mutes: { c: null }, mentioned: { c: true } }))).toBe(1);
  });
});

describe('sidebar width and drawers', () => {
  it.each([
    [100, 1600, 200],
    [500, 1600, 420],
    [300, 700, 208],
    [300, 1000, 300],
  ])('width %i on a %i px window is %i', (wanted, viewport, expected) => {
    expect(clampSidebar(wanted, viewport)).toBe(expected);
  });

  it('starts only near the edge when closed, bands beyond the ends and settles by flick or half', () => {
    expect(mayStart('left', false, 30, 600)).toBe(false);
    expect(mayStart('left', false, 20, 600)).toBe(true);
    expect(mayStart('right', false, 590, 600)).toBe(true);
    expect(openFraction('left', false, 150, 300)).toBe(0.5);
    expect(openFraction('left', true, 100, 300)).toBeCloseTo(1 + (100 / 300) * 0.32);
    expect(opensOnRelease('left', 0.3, 0.5)).toBe(true);
    expect(opensOnRelease('left', 0.8, -0.5)).toBe(false);
    expect(opensOnRelease('right', 0.6, 0.1)).toBe(true);
  });
});
