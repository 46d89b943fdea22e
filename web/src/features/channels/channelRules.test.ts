// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { Channel, GuildDetail } from '../../shared/wire/guilds';
import { categoryDropIndex, channelLayout, dropIndex, type LayoutInput } from './channelLayout';
import { entryOf, occupancyBadge } from '../../shared/entryRules';
import { foldedTip } from './VoiceRoom';
import { dropRefusal, edgeScroll } from './voiceDrop';

const channel = (id: string, extra: Partial<Channel> = {}): Channel => ({ id, guildId: 'g', categoryId: null, type: 'text', name: id, position: 0, topic: null, ...extra });
const guild = (extra: Partial<GuildDetail> = {}): GuildDetail => ({ id: 'g', name: 'Клуб', icon: null, ownerId: 'owner', categories: [], channels: [], members: [], ...extra });
const VIEW = 2 ** 10;
const CONNECT = 2 ** 17;
const people = (count: number) => Array.from({ length: count }, (_, index) => ({ id: `p${index}`, name: `Человек ${index}` }));

describe('entry rules', () => {
  const base = { manager: false, occupants: [] as { id: string }[], userId: 'me', now: Date.parse('2026-12-16T10:00:00Z') };
  it.each([
    ['a private channel without an answer is for admins only', channel('c', { private: true }), guild(), {}, { locked: true, refusal: 'Только для админов' }],
    ['an answer without viewing closes the channel', channel('c'), guild({ channelPerms: { c: CONNECT } }), {}, { locked: true, refusal: 'Канал закрыт для вас' }],
    ['a room that may be seen but not entered', channel('v', { type: 'voice' }), guild({ channelPerms: { v: VIEW } }), {}, { locked: false, mayConnect: false, refusal: 'Входить сюда запрещено правилами канала' }],
    ['a full room', channel('v', { type: 'voice', userLimit: 2 }), guild(), { occupants: people(2) }, { refusal: 'Комната заполнена — 2 из 2' }],
    ['a full room lets in someone already inside', channel('v', { type: 'voice', userLimit: 2 }), guild(), { occupants: [{ id: 'me' }, { id: 'x' }] }, { refusal: null }],
    ['a full room lets in a manager', channel('v', { type: 'voice', userLimit: 2 }), guild(), { occupants: people(2), manager: true }, { refusal: null }],
    ['a manager sees private channels', channel('c', { private: true }), guild(), { manager: true }, { locked: false, refusal: null }],
  ] as const)('%s', (_name, item, server, extra, expected) => {
    expect(entryOf(item, { ...base, guild: server, ...extra })).toMatchObject(expected);
  });

  it('a time-out refuses with its end time until it passes', () => {
    const until = '2026-12-16T10:30:00Z';
    const timed = entryOf(channel('v', { type: 'voice' }), { ...base, guild: guild(), timeoutUntil: until });
    expect(timed.refusal).toMatch(/^Тайм-аут — до \d\d:\d\d$/);
    expect(entryOf(channel('v', { type: 'voice' }), { ...base, guild: guild(), timeoutUntil: until, now: Date.parse(until) + 1 }).refusal).toBeNull();
  });

  it.each([
    [5, 29, '05/29'],
    [5, 30, null],
    [0, 0, null],
    [1, 1, '01/01'],
    [0, 5, '00/05'],
    [12, 29, '12/29'],
    [104, 9, '104/09'],
  ])('%i people in a room of %i show %s', (count, limit, badge) => {
    expect(occupancyBadge(count, limit)).toBe(badge);
  });
});

describe('channel layout', () => {
  const input = (extra: Partial<LayoutInput>): LayoutInput => ({
    channels: [],
    categories: [],
    collapsed: [],
    currentChannelId: null,
    connectedVoiceId: null,
    hideMuted: false,
    ownMuted: () => false,
    unread: () => false,
    occupied: () => false,
    ...extra,
  });
  const cat = { id: 'k', guildId: 'g', name: 'Общее', position: 0 };
  const channels = [channel('b', { position: 1, categoryId: 'k' }), channel('a', { position: 0, categoryId: 'k' }), channel('p', { pinned: true, position: 5 }), channel('u', { position: 2 }), channel('v', { type: 'voice', position: 3, categoryId: 'k' })];

  it('puts pinned channels first, then those outside categories, then each category by position', () => {
    const blocks = channelLayout(input({ channels, categories: [cat] }));
    expect(blocks.map((block) => [block.kind, block.channels.map((item) => item.id)])).toEqual([
      ['pinned', ['p']],
      ['uncategorised', ['u']],
      ['category', ['a', 'b', 'v']],
    ]);
  });

  it('a collapsed category keeps the current, unread and occupied channels', () => {
    const blocks = channelLayout(input({ channels, categories: [cat], collapsed: ['k'], currentChannelId: 'b', occupied: (id) => id === 'v' }));
    expect(blocks.at(-1)?.channels.map((item) => item.id)).toEqual(['b', 'v']);
  });

  it('hiding muted channels keeps the one the user is in', () => {
    const blocks = channelLayout(input({ channels, categories: [cat], hideMuted: true, ownMuted: (id) => id === 'a' || id === 'b', currentChannelId: 'b' }));
    expect(blocks.at(-1)?.channels.map((item) => item.id)).toEqual(['b', 'v']);
  });

  it('drop places count without the dragged channel; a drop on itself is none', () => {
    const list = [channel('a', { position: 0 }), channel('b', { position: 1 }), channel('c', { position: 2 })];
    expect(dropIndex(list, list[0], { channel: list[2], after: true })).toEqual({ categoryId: null, index: 2 });
    expect(dropIndex(list, list[2], { channel: list[0], after: false })).toEqual({ categoryId: null, index: 0 });
    expect(dropIndex(list, list[1], { channel: list[1], after: false })).toBeNull();
    expect(dropIndex(list, list[0], { categoryId: 'k' })).toEqual({ categoryId: 'k', index: 0 });
    const cats = [cat, { ...cat, id: 'm', position: 1 }, { ...cat, id: 'n', position: 2 }];
    expect(categoryDropIndex(cats, cats[0], cats[2], true)).toBe(2);
    expect(categoryDropIndex(cats, cats[0], cats[0], true)).toBeNull();
  });
});

describe('voice room words', () => {
  it('a folded room names four people and counts the rest', () => {
    expect(foldedTip(people(6))).toBe('Человек 0, Человек 1, Человек 2, Человек 3 и ещё 2');
    expect(foldedTip(people(2))).toBe('Человек 0, Человек 1');
  });
});

describe('dropping a person into a voice room', () => {
  const room = channel('v', { type: 'voice', userLimit: 3 });
  it.each([
    ['a room that is gone', { self: false, room: undefined, entry: null, occupants: 0 }, 'Канала больше нет'],
    ['a full room for someone else', { self: false, room, entry: null, occupants: 3 }, 'Комната заполнена — 3 из 3'],
    ['a room with space for someone else', { self: false, room, entry: null, occupants: 2 }, null],
    ['the user follows their own entry rules', { self: true, room, entry: { locked: false, mayConnect: false, refusal: 'Входить сюда запрещено правилами канала' }, occupants: 0 }, 'Входить сюда запрещено правилами канала'],
    ['the user may enter a full room their rules let them into', { self: true, room, entry: { locked: false, mayConnect: true, refusal: null }, occupants: 3 }, null],
  ])('%s', (_name, inputs, expected) => {
    expect(dropRefusal(inputs)).toBe(expected);
  });

  const box = { top: 100, bottom: 500, left: 0, right: 240 };
  it.each([
    ['the middle does not scroll', 120, 300, 0],
    ['the top edge scrolls up by depth', 120, 100 + 28, -8],
    ['at the very top edge the step is full', 120, 100, -16],
    ['above the area the step stays full', 120, 40, -16],
    ['the bottom edge scrolls down', 120, 500 - 14, 12],
    ['beside the area nothing scrolls', 300, 100, 0],
  ])('%s', (_name, x, y, step) => {
    expect(edgeScroll(box, x, y)).toBe(step);
  });

  it('a short area shrinks the edge zone to a quarter of its height', () => {
    expect(edgeScroll({ top: 0, bottom: 80, left: 0, right: 100 }, 50, 10)).toBe(-Math.ceil((10 / 20) * 16));
    expect(edgeScroll({ top: 0, bottom: 80, left: 0, right: 100 }, 50, 21)).toBe(0);
  });
});
