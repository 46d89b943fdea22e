// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ME, setupFrameStore } from '../../../store/core/mediaStubForTests';
import { useApp } from '../../../store/core/useApp';
import { currentGames, moreActivities, recentLine, recentNotRunning, roomOf, storePage } from './activityModel';
import { rememberHeight, skeletonHeight, forgetObsoleteHeight } from './cardHeights';
import { friendMenuItems, friendState } from './friendMenu';
import { moreMenuItems, type MoreMenuInput } from './moreMenu';
import { noteTip } from './NoteButton';
import { effectParticles, particleMotion } from './ProfileDecor';
import { appendEmoji, QUICK_MESSAGE_MAX } from './QuickMessage';
import { REVEAL_WAIT_MS, revealWhenReady } from './reveal';

const VERA = '76561198000000003';
const person = (id: string) => [{ steamId64: id, name: id }];
const labels = (items: { label: string }[]) => items.map((item) => item.label);

describe('friend button', () => {
  setupFrameStore();

  it.each([
    ['blocked wins over friendship', { blocked: person(VERA), friends: person(VERA) }, 'блок', []],
    ['a friend can be removed', { friends: person(VERA) }, 'друг', ['Удалить из друзей']],
    ['a sent request can be taken back', { outgoing: person(VERA) }, 'заявка', ['Отменить заявку']],
    ['an incoming request is accepted or declined', { incoming: person(VERA) }, 'входящая', ['Принять заявку', 'Отклонить']],
    ['a stranger is added at once, without a menu', {}, 'нет', []],
  ])('%s', (_, lists, state, items) => {
    useApp.setState(lists as never);
    expect(friendState(useApp.getState(), VERA)).toBe(state);
    expect(labels(friendMenuItems(VERA, 'Вера', state as never, () => true))).toEqual(items);
  });

  it('runs an item only while the friend state is the one the menu was built for and the card is open', async () => {
    const fetched = vi.fn<(url: unknown) => Promise<Response>>(async () => new Response('{}', { status: 200 }));
    vi.stubGlobal('fetch', fetched);
    useApp.setState({ outgoing: person(VERA) } as never);
    const [cancel] = friendMenuItems(VERA, 'Вера', 'заявка', () => true);
    useApp.setState({ outgoing: [], friends: person(VERA) } as never);
    cancel.onClick?.();
    useApp.setState({ friends: [], outgoing: person(VERA) } as never);
    friendMenuItems(VERA, 'Вера', 'заявка', () => false)[0].onClick?.();
    await Promise.resolve();
    expect(fetched).not.toHaveBeenCalled();
    friendMenuItems(VERA, 'Вера', 'заявка', () => true)[0].onClick?.();
    await vi.waitFor(() => expect(String(fetched.mock.calls[0]?.[0])).toContain(`/api/friends/${VERA}`));
    vi.unstubAllGlobals();
  });
});

describe('more menu', () => {
  setupFrameStore();
  const input = (over: Partial<MoreMenuInput>): MoreMenuInput => ({
    person: { steamId64: VERA, name: 'Вера', avatar: null },
    me: ME,
    mini: true,
    guildId: null,
    provider: 'steam',
    limited: false,
    sharedGuilds: [],
    opening: { current: () => true },
    ...over,
  });

  it.each([
    ['one’s own popover leads to the full card', { person: { steamId64: ME, name: 'Я', avatar: null } }, ['Открыть полный профиль', 'Поделиться профилем', 'Скопировать ссылку']],
    ['one’s own dialog shares and copies only', { person: { steamId64: ME, name: 'Я', avatar: null }, mini: false }, ['Поделиться профилем', 'Скопировать ссылку']],
  ])('%s', (_, over, expected) => {
    expect(labels(moreMenuItems(input(over), useApp.getState()))).toEqual(expected);
  });

  it('for another person holds the people menu without profile or block, then report, block, Steam, share and link', () => {
    const steam = labels(moreMenuItems(input({}), useApp.getState()));
    expect(steam).not.toContain('Открыть профиль');
    expect(steam.filter((label) => label === 'Заблокировать')).toHaveLength(1);
    expect(steam.slice(steam.indexOf('Пожаловаться на профиль пользователя'))).toEqual(['Пожаловаться на профиль пользователя', 'Заблокировать', 'Скопировать Steam ID', 'Открыть профиль Steam', 'Поделиться профилем', 'Скопировать ссылку']);
    const local = labels(moreMenuItems(input({ provider: 'local' }), useApp.getState()));
    expect(local).not.toContain('Скопировать Steam ID');
    expect(local.at(-1)).toBe('Скопировать ссылку');
  });

  it.each([
    ['the owner on the open server', 'g1', ME, ['Стража']],
    ['a member without the right to manage roles', 'g1', '76561198000000009', null],
    ['a card opened for another server', 'g2', ME, null],
  ])('offers roles to hand out for %s', (_, guildId, owner, roles) => {
    const members = [ME, VERA].map((steamId64) => ({ steamId64, name: steamId64, avatar: null, nickname: null }));
    const guild = { id: 'g1', name: 'Клуб', icon: null, ownerId: owner, categories: [], channels: [], members, roles: [{ id: 'r9', guildId: 'g1', name: 'Стража', color: null, position: 1, permissions: 0 }] };
    useApp.setState({ guild } as never);
    const item = moreMenuItems(input({ guildId }), useApp.getState()).find((entry) => entry.label === 'Роли');
    expect(item?.submenu?.map((entry) => entry.label) ?? null).toEqual(roles);
  });
});

describe('card texts', () => {
  it.each([
    [null, 'Добавить заметку'],
    ['короткая', 'Заметка: короткая…'],
    ['я'.repeat(80), `Заметка: ${'я'.repeat(60)}…`],
  ])('the note button of %s reads %s', (note, tip) => {
    expect(noteTip(note)).toBe(tip);
  });

  it.each([
    ['fits', 'а'.repeat(QUICK_MESSAGE_MAX - 2), '🙂', true],
    ['would pass the limit', 'а'.repeat(QUICK_MESSAGE_MAX - 1), '🙂', false],
  ])('an emoji that %s is appended only within the limit', (_, text, emoji, appended) => {
    expect(appendEmoji(text, emoji)).toBe(appended ? text + emoji : text);
  });
});

describe('reveal wait', () => {
  afterEach(() => vi.useRealTimers());

  it('waits at most 400 ms for pictures that do not decode, and no longer than the pictures take', async () => {
    vi.useFakeTimers();
    let revealed = false;
    void revealWhenReady(['/uploads/banner.png'], () => new Promise(() => undefined)).then(() => (revealed = true));
    await vi.advanceTimersByTimeAsync(REVEAL_WAIT_MS - 1);
    expect(revealed).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(revealed).toBe(true);

    let early = false;
    void revealWhenReady(['/a.png', '/b.png'], (src) => (src === '/a.png' ? Promise.resolve() : Promise.reject(new Error('broken')))).then(() => (early = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(early).toBe(true);
  });
});

describe('stored card heights', () => {
  afterEach(() => localStorage.clear());
  const KEY = 'quoval_высоты_профилей';

  it.each([
    ['a sane height is kept and capped for the skeleton', { p: 140 }, 96],
    ['a short height is used as it is', { p: 40 }, 40],
    ['600 and above is not read', { p: 600 }, null],
    ['a negative height is not read', { p: -1 }, null],
    ['text is not read', { p: '80' }, null],
  ])('%s', (_, stored, expected) => {
    localStorage.setItem(KEY, JSON.stringify(stored));
    expect(skeletonHeight('p')).toBe(expected);
  });

  it('keeps at most 300 people, dropping the oldest, survives a broken value and removes the old key', () => {
    localStorage.setItem(KEY, '{broken');
    expect(skeletonHeight('p')).toBeNull();
    for (let index = 0; index < 301; index += 1) rememberHeight(`p${index}`, 50);
    const kept = JSON.parse(localStorage.getItem(KEY) ?? '{}') as Record<string, number>;
    expect(Object.keys(kept)).toHaveLength(300);
    expect(kept.p0).toBeUndefined();
    rememberHeight('p1', 70);
    expect(Object.keys(JSON.parse(localStorage.getItem(KEY) ?? '{}')).at(-1)).toBe('p1');
    localStorage.setItem('quoval_высота_профиля', '120');
    forgetObsoleteHeight();
    expect(localStorage.getItem('quoval_высота_профиля')).toBeNull();
  });
});

describe('card effect', () => {
  it.each([
    [0, { kind: 0, leftPercent: 4, sizePx: 18, delayS: 0, direction: -1, durationS: 2.2 }],
    [1, { kind: 1, leftPercent: 58.387, sizePx: 25, delayS: 0.29, direction: 1, durationS: 2.57 }],
    [11, { kind: 1, leftPercent: 74.257, sizePx: 25, delayS: 1.59, direction: 1, durationS: 2.97 }],
  ])('particle %i', (index, expected) => {
    const particle = effectParticles()[index];
    expect(particle).toEqual(expected);
  });

  it.each([
    ['sakura', 'падает'],
    ['bezdna', 'всплывает'],
    ['orbita', 'кружит'],
  ])('the art %s makes particles that %s', (art, motion) => {
    expect(particleMotion(art)).toBe(motion);
  });
});

describe('activity', () => {
  const NOW = Date.parse('2026-12-19T12:00:00Z');
  it.each([
    ['two weeks of playtime in hours', { appId: '570', name: 'Игра', playtime2Weeks: 150 }, '2,5 ч за две недели'],
    ['a short playtime in minutes', { appId: '570', name: 'Игра', playtime2Weeks: 40 }, '40 мин за две недели'],
    ['played minutes ago', { appId: '570', name: 'Игра', at: NOW - 5 * 60_000 }, 'Только что'],
    ['played hours ago', { appId: '570', name: 'Игра', at: NOW - 3 * 3_600_000 }, '3 часа назад'],
    ['played 21 days ago', { appId: '570', name: 'Игра', at: NOW - 21 * 86_400_000 }, '21 день назад'],
    ['nothing known', { appId: '570', name: 'Игра' }, null],
  ])('a recent game %s', (_, game, line) => {
    expect(recentLine(game, NOW)).toBe(line);
  });

  it('shows no running game while offline, and no recent game that runs now', () => {
    const activity = { games: [{ appId: '570', name: 'Dota 2' }, { broken: true }] };
    expect(currentGames(activity, true)).toEqual([]);
    const running = currentGames(activity, false);
    expect(running.map((game) => game.name)).toEqual(['Dota 2']);
    expect(recentNotRunning([{ appId: '570', name: 'Dota 2' }, { appId: 'local:1', name: 'Шахматы' }], running).map((game) => game.name)).toEqual(['Шахматы']);
    expect([moreActivities(1), moreActivities(3), moreActivities(11)]).toEqual(['Ещё 1 занятие', 'Ещё 3 занятия', 'Ещё 11 занятий']);
    expect([storePage('570'), storePage('local:1')]).toEqual(['https://store.steampowered.com/app/570', null]);
  });

  it('finds the person’s room with six faces, the rest counted, and whether the viewer is there', () => {
    const seats = Array.from({ length: 8 }, (_, index) => ({ id: `p${index}`, name: `П${index}` }));
    const room = roomOf('p7', 'room1', { room1: seats }, { room1: 'Гостиная' }, { room1: 'g1' }, [{ id: 'g1', name: 'Клуб' }]);
    expect(room).toMatchObject({ channelId: 'room1', name: 'Гостиная', more: 2, viewerHere: true, guildName: 'Клуб' });
    expect(room?.faces).toHaveLength(6);
    expect(roomOf('p9', null, { room1: seats }, {}, {}, [])).toBeNull();
  });
});
