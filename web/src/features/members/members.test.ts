// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { GuildDetail } from '../../shared/wire/guilds';
import type { Member } from '../../shared/wire/people';
import { permMask } from '../../shared/permissionBits';
import { memberRows, displayName } from './memberRows';
import { mayMoveBetweenRooms, moderationItems } from './moderationMenu';
import { outranks, ownRank, rankOf } from '../../shared/rank';
import { onlineCount } from './GuildOnline';

const OWNER = '76561198000000001';
const ADMIN_A = '76561198000000002';
const ADMIN_B = '76561198000000003';
const PLAIN = '76561198000000004';

const member = (steamId64: string, name: string, extra: Partial<Member> = {}): Member => ({ steamId64, name, avatar: null, nickname: null, ...extra });
const guild = (extra: Partial<GuildDetail> = {}): GuildDetail => ({
  id: 'g1',
  name: 'Клуб',
  icon: null,
  ownerId: OWNER,
  categories: [],
  channels: [],
  members: [member(OWNER, 'Оля', { role: 'owner' }), member(ADMIN_A, 'Аня', { role: 'admin' }), member(ADMIN_B, 'Боря', { role: 'admin' }), member(PLAIN, 'Ваня')],
  roles: [],
  ...extra,
});

const texts = (rows: ReturnType<typeof memberRows>) => rows.map((row) => (row.kind === 'label' ? `#${row.text}` : row.name));
const rowsOf = (g: GuildDetail, online: string[] = [], extra: Partial<Parameters<typeof memberRows>[0]> = {}) =>
  memberRows({ guild: g, members: g.members, online: (m) => online.includes(m.steamId64), activity: {}, friendNicknames: {}, loading: false, failed: false, ...extra });

describe('member rows', () => {
  it('groups owner, admins and the rest, online before offline, names in order', () => {
    const g = guild({ members: [...guild().members, member('76561198000000005', 'Анна'), member('76561198000000006', 'Яна')] });
    expect(texts(rowsOf(g, ['76561198000000006']))).toEqual(['#Владелец', 'Оля', '#Администраторы — 2', 'Аня', 'Боря', '#Участники — 3', 'Яна', 'Анна', 'Ваня']);
  });

  it('puts a hoisted admin under the admins only, labels hoisted roles and counts the members not loaded', () => {
    const roles = [{ id: 'r1', guildId: 'g1', name: 'Мастера', color: '#aa3344', position: 5, permissions: 0, hoist: true }];
    const g = guild({
      roles,
      memberCount: 10,
      memberListLabel: 'Гости',
      members: [member(OWNER, 'Оля', { role: 'owner' }), member(ADMIN_A, 'Аня', { role: 'admin', roleIds: ['r1'] }), member(PLAIN, 'Ваня', { roleIds: ['r1'] }), member('76561198000000005', 'Гоша')],
    });
    const rows = rowsOf(g, [], { loading: true });
    expect(texts(rows)).toEqual(['#Владелец', 'Оля', '#Администраторы — 1', 'Аня', '#Мастера — 1', 'Ваня', '#Гости — 7', 'Гоша', '#…и ещё 6 · загружаем']);
    expect(rows.find((row) => row.kind === 'member' && row.name === 'Ваня')).toMatchObject({ colour: '#aa3344' });
    expect(texts(rowsOf(g, [], { failed: true })).at(-1)).toBe('#…и ещё 6 · не удалось загрузить');
  });

  it('names by guild nickname, then private nickname, then account name; blank names fall back', () => {
    expect(displayName(member(PLAIN, 'Ваня', { nickname: 'Ванёк' }), { [PLAIN]: 'Друг' })).toBe('Ванёк');
    expect(displayName(member(PLAIN, 'Ваня', { nickname: '\u200b ' }), { [PLAIN]: 'Друг' })).toBe('Друг');
    expect(displayName(member(PLAIN, '\u3164'), {})).toBe('Без имени');
  });
});

describe('rank table', () => {
  const g = guild({ roles: [{ id: 'r9', guildId: 'g1', name: 'Стража', color: null, position: 9, permissions: 0 }] });
  const [owner, adminA, adminB, plain] = g.members;
  it.each([
    ['owner on admin', OWNER, adminA, true],
    ['owner on member', OWNER, plain, true],
    ['admin on owner', ADMIN_A, owner, false],
    ['admin on another admin', ADMIN_A, adminB, false],
    ['admin on member', ADMIN_A, plain, true],
    ['anyone on themself', ADMIN_A, adminA, false],
  ])('%s', (_, me, target, expected) => {
    const mine = rankOf(g, g.members.find((m) => m.steamId64 === me));
    expect(outranks(mine, rankOf(g, target), target.steamId64, me)).toBe(expected);
  });

  it('reads the user own rank from `me`, role positions for others, and −1 for strangers', () => {
    expect(ownRank(guild({ me: { permissions: 0, topRole: 7, owner: false, roleIds: [] } }), PLAIN)).toEqual({ owner: false, topRole: 7 });
    expect(rankOf(g, member(PLAIN, 'Ваня', { roleIds: ['r9'] }))).toEqual({ owner: false, topRole: 9 });
    expect(rankOf(g, null)).toEqual({ owner: false, topRole: -1 });
  });
});

describe('moderation menu', () => {
  const labels = (me: string, target: Member, permissions: number, extra: Partial<GuildDetail> = {}) =>
    moderationItems({
      guild: guild({ me: { permissions, topRole: me === OWNER ? 0 : 1_000_000, owner: me === OWNER, roleIds: [] }, ...extra }),
      me,
      target,
      name: target.name,
      now: Date.now(),
      timeouts: {},
      voiceStates: {},
      restriction: undefined,
    }).map((item) => item.label);
  const all = permMask('MANAGE_NICKNAMES', 'CHANGE_NICKNAME', 'TIMEOUT_MEMBERS', 'KICK_MEMBERS', 'BAN_MEMBERS');
  const [, adminA, , plain] = guild().members;

  it('offers an admin nothing on another admin, and the full set on a member', () => {
    expect(labels(ADMIN_B, adminA, all)).toEqual([]);
    expect(labels(ADMIN_B, plain, all)).toEqual(['Изменить ник', 'Тайм-аут', 'Удалить с сервера', 'Забанить']);
  });

  it('gives the owner the admin and transfer items on an admin', () => {
    expect(labels(OWNER, adminA, 0)).toEqual(['Изменить ник', 'Снять админа', 'Передать сервер', 'Тайм-аут', 'Удалить с сервера', 'Забанить']);
  });

  it('lifts a running time-out instead of offering a new one', () => {
    const items = moderationItems({
      guild: guild(),
      me: OWNER,
      target: plain,
      name: 'Ваня',
      now: Date.now(),
      timeouts: { [PLAIN]: new Date(Date.now() + 60_000).toISOString() },
      voiceStates: {},
      restriction: undefined,
    });
    expect(items.map((item) => item.label)).toContain('Снять тайм-аут');
  });
});

describe('voice rooms in the moderation menu', () => {
  const room = (id: string, extra: Partial<GuildDetail['channels'][number]> = {}) => ({ id, guildId: 'g1', categoryId: null, type: 'voice' as const, name: id, position: 0, topic: null, ...extra });
  const rooms = [room('лобби'), room('тесная', { position: 1, userLimit: 1 }), room('закрытая', { position: 2, private: true })];
  const [owner, adminA, adminB, plain] = guild().members;

  it('lets the user switch to the other rooms, refused ones disabled with the reason', () => {
    const items = moderationItems({
      guild: guild({ channels: rooms, me: { permissions: 0, topRole: 0, owner: false, roleIds: [] } }),
      me: PLAIN,
      target: plain,
      name: 'Ваня',
      now: Date.now(),
      timeouts: {},
      voiceStates: { 'лобби': [{ id: PLAIN }], 'тесная': [{ id: OWNER }] },
      restriction: undefined,
    });
    const switching = items.find((item) => item.label === 'Перейти в канал');
    expect(switching?.submenu?.map((item) => [item.label, item.disabled, item.hint ?? null, item.trailing ?? null])).toEqual([
      ['тесная', true, 'Комната заполнена — 1 из 1', '1/1'],
      ['закрытая', true, 'Только для админов', null],
    ]);
  });

  it('says there is nowhere to go when the guild has one room, and offers nothing outside a room', () => {
    const inputs = { me: PLAIN, target: plain, name: 'Ваня', now: Date.now(), timeouts: {}, restriction: undefined };
    const single = moderationItems({ ...inputs, guild: guild({ channels: [rooms[0]] }), voiceStates: { 'лобби': [{ id: PLAIN }] } });
    expect(single.find((item) => item.label === 'Перейти в канал')?.submenu).toEqual([{ label: 'Других голосовых каналов нет', disabled: true }]);
    expect(moderationItems({ ...inputs, guild: guild({ channels: rooms }), voiceStates: {} }).map((item) => item.label)).not.toContain('Перейти в канал');
  });

  it.each([
    ['the owner may move an admin', OWNER, adminA, 0, true],
    ['an admin with the move right may move a member', ADMIN_A, plain, permMask('MOVE_MEMBERS'), true],
    ['an admin may not move another admin', ADMIN_A, adminB, permMask('MOVE_MEMBERS'), false],
    ['nobody moves the owner', ADMIN_A, owner, permMask('MOVE_MEMBERS'), false],
    ['without the move right nobody is moved', ADMIN_A, plain, 0, false],
    ['the user does not move themself this way', OWNER, owner, 0, false],
  ])('%s', (_, me, target, permissions, expected) => {
    const g = guild({ me: { permissions, topRole: me === OWNER ? 0 : 1_000_000, owner: me === OWNER, roleIds: [] } });
    expect(mayMoveBetweenRooms(g, me, target, target.steamId64)).toBe(expected);
  });
});

describe('members online on the phone’s top bar', () => {
  it('counts by presence, else by the member record', () => {
    const members = [
      { steamId64: 'a', online: true },
      { steamId64: 'b', online: true },
      { steamId64: 'c' },
      { steamId64: 'd', online: false },
    ];
    expect(onlineCount(members, { b: false, c: true })).toBe(2);
    expect(onlineCount(members.slice(2), {})).toBe(0);
  });
});
