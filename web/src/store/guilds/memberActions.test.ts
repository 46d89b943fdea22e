// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import {
  createGuildRole,
  deleteGuild,
  deleteGuildRole,
  kickFromVoice,
  kickMember,
  moveToVoice,
  reorderCategorySoon,
  setMemberCustomRole,
  setMemberNickname,
  setVoiceRestriction,
  timeoutMember,
  unbanMember,
  updateGuildMeta,
  updateGuildRole,
  updateInvitePause,
  переставитьРоли,
} from './memberActions';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();

const guild = (extra: Record<string, unknown> = {}) =>
  setApp({ guild: { id: 'g1', name: 'G', icon: null, ownerId: ME, categories: [], channels: [], members: [], ...extra } as never });
const lastToast = () => app().toasts[0];
const OPEN = { invitesPaused: false, invitesPausedUntil: null };

describe('server and member actions', () => {
  const cases: { name: string; run: () => Promise<unknown>; method: string; url: string; body?: unknown; status: number; error?: string; title: string; text: string }[] = [
    { name: 'delete server', run: () => deleteGuild('g1'), method: 'DELETE', url: '/api/guilds/g1', status: 403, title: 'Сервер не удалён', text: 'Удалить сервер может только владелец.' },
    { name: 'server settings', run: () => updateGuildMeta('g1', { name: 'Н' }), method: 'PATCH', url: '/api/guilds/g1', body: { name: 'Н' }, status: 400, title: 'Настройки не сохранены', text: 'Сервер не принял значения — проверьте имя и выбранный канал.' },
    { name: 'invite pause', run: () => updateInvitePause('g1', 900, OPEN), method: 'PATCH', url: '/api/guilds/g1/invite-pause', body: { seconds: 900, expected: OPEN }, status: 409, title: 'Пауза не изменена', text: 'Состояние изменил другой управляющий. Обновите сервер перед повтором.' },
    { name: 'role order', run: () => переставитьРоли('g1', ['r2', 'r1']), method: 'PUT', url: '/api/guilds/g1/roles/order', body: { order: ['r2', 'r1'] }, status: 403, title: 'Порядок не изменён', text: 'Эту роль нельзя двигать: она не ниже вашей, либо новое место оказалось бы не ниже вас.' },
    { name: 'role delete', run: () => deleteGuildRole('g1', 'r1'), method: 'DELETE', url: '/api/guilds/g1/roles/r1', status: 403, title: 'Роль не удалена', text: 'Эту роль нельзя удалить — она не ниже вашей.' },
    { name: 'role update', run: () => updateGuildRole('g1', 'r1', { name: 'x' }), method: 'PATCH', url: '/api/guilds/g1/roles/r1', body: { name: 'x' }, status: 403, title: 'Роль не изменена', text: 'Эту роль нельзя менять — она не ниже вашей, или в ней есть право, которого нет у вас.' },
    { name: 'grant a role', run: () => setMemberCustomRole('g1', 'u1', 'r1', true), method: 'PUT', url: '/api/guilds/g1/members/u1/roles/r1', status: 403, title: 'Роль не изменена', text: 'Эта роль не ниже вашей — её нельзя выдать.' },
    { name: 'nickname', run: () => setMemberNickname('g1', 'u1', 'Ник'), method: 'PATCH', url: '/api/guilds/g1/members/u1/nickname', body: { nickname: 'Ник' }, status: 404, title: 'Сервер', text: 'Не удалось изменить ник — участника здесь нет' },
    { name: 'unban', run: () => unbanMember('g1', 'u1'), method: 'DELETE', url: '/api/guilds/g1/bans/u1', status: 403, title: 'Не удалось', text: 'Нужно право «Банить», и снять чужой бан может только тот, кто выше.' },
    { name: 'timeout', run: () => timeoutMember('g1', 'u1', 10), method: 'PUT', url: '/api/guilds/g1/timeouts/u1', body: { minutes: 10 }, status: 500, title: 'Не удалось', text: 'Попробуйте ещё раз.' },
    { name: 'kick', run: () => kickMember('g1', 'u1'), method: 'DELETE', url: '/api/guilds/g1/members/u1', status: 403, title: 'Сервер', text: 'Не удалось удалить участника — недостаточно прав' },
    { name: 'voice kick', run: () => kickFromVoice('v1', 'u1'), method: 'POST', url: '/api/channels/v1/voice-kick', body: { steamId64: 'u1' }, status: 500, title: 'Голосовой канал', text: 'Не удалось отключить участника — не получилось' },
    { name: 'voice move, room full', run: () => moveToVoice('v1', 'u1', 'v2'), method: 'POST', url: '/api/channels/v1/voice-move', body: { steamId64: 'u1', toChannelId: 'v2' }, status: 409, error: 'destination-full', title: 'Не удалось переместить', text: 'Не получилось — в том канале нет места.' },
    { name: 'voice move, outranked', run: () => moveToVoice('v1', 'u1', 'v2'), method: 'POST', url: '/api/channels/v1/voice-move', status: 403, error: 'outranked', title: 'Не удалось переместить', text: 'Не получилось — участник не ниже вас по рангу.' },
    { name: 'voice move, unknown refusal', run: () => moveToVoice('v1', 'u1', 'v2'), method: 'POST', url: '/api/channels/v1/voice-move', status: 403, error: 'missing-permission', title: 'Не удалось переместить', text: 'Не получилось — недостаточно прав.' },
    { name: 'voice restriction', run: () => setVoiceRestriction('g1', 'u1', { muted: true }), method: 'POST', url: '/api/guilds/g1/members/u1/voice', body: { muted: true }, status: 403, title: 'Не удалось', text: 'Недостаточно прав или участник не ниже вас по рангу.' },
  ];

  it.each(cases)('$name: sends its request and explains the refusal', async ({ run, method, url, body, status, error, title, text }) => {
    guild();
    rest.answer = () => ({ status, body: { error: error ?? 'refused' } });
    await run();
    expect(rest.fetches.at(-1)).toMatchObject({ method, url, ...(body ? { body } : {}) });
    expect(lastToast()).toMatchObject({ authorName: title, preview: text });
  });

  it.each(cases)('$name: a success shows no toast', async ({ run }) => {
    guild();
    await run();
    expect(app().toasts).toEqual([]);
  });
});

describe('the entry pause', () => {
  const until = '2026-12-19T10:15:00.000Z';
  const answer = { invitesPaused: false, invitesPausedUntil: until, invitePauseServerNow: '2026-12-19T10:00:00.000Z' };
  const pauseOf = () => ({ invitesPaused: app().guild?.invitesPaused, invitesPausedUntil: app().guild?.invitesPausedUntil });

  it.each([
    { name: 'over the state it was based on', before: OPEN, after: { invitesPaused: false, invitesPausedUntil: until } },
    { name: 'not over a state the gateway changed meanwhile', before: { invitesPaused: true, invitesPausedUntil: null }, after: { invitesPaused: true, invitesPausedUntil: null } },
  ])('a confirmed answer is applied $name', async ({ before, after }) => {
    guild(before);
    rest.answer = () => ({ status: 200, body: answer });
    expect(await updateInvitePause('g1', 900, OPEN)).toBe(true);
    expect(pauseOf()).toEqual(after);
  });

  it('a term the page never offers is not sent, and an unreadable answer is not confirmed', async () => {
    guild(OPEN);
    expect(await updateInvitePause('g1', 600, OPEN)).toBe(false);
    expect(rest.fetches).toEqual([]);
    rest.answer = () => ({ status: 200, body: { ok: true } });
    expect(await updateInvitePause('g1', 900, OPEN)).toBe(false);
    expect(pauseOf()).toEqual(OPEN);
  });
});

describe('roles', () => {
  const role = (id: string, position: number) => ({ id, guildId: 'g1', name: id, color: null, position, permissions: 0 });

  it('a created role joins the open server, sorted by position', async () => {
    guild({ roles: [role('low', 1), role('high', 5)] });
    rest.answer = () => ({ status: 201, body: role('mid', 3) });
    await createGuildRole('g1', { name: 'mid' });
    expect(rest.fetches[0]).toMatchObject({ method: 'POST', url: '/api/guilds/g1/roles', body: { name: 'mid' } });
    expect(app().guild?.roles?.map((item) => item.id)).toEqual(['high', 'mid', 'low']);
  });

  it.each([
    { status: 403, text: 'Нужно право «Управление ролями», и роль создаётся ниже вашей.' },
    { status: 409, text: 'Попробуйте ещё раз.' },
  ])('a refused creation ($status) says why', async ({ status, text }) => {
    guild();
    rest.answer = () => ({ status, body: { error: 'refused' } });
    await createGuildRole('g1', { name: 'x' });
    expect(lastToast()).toMatchObject({ authorName: 'Не удалось', preview: text });
  });

  it('a lost answer raises "role-create-unconfirmed" after the toast', async () => {
    guild();
    rest.answer = () => ({ status: 502 });
    await expect(createGuildRole('g1', { name: 'x' })).rejects.toThrow('role-create-unconfirmed');
    expect(app().toasts).toHaveLength(1);
  });

  it.each([
    { answer: { status: 200, body: { role: ROLE, expected: SNAPSHOT } }, result: 'saved' },
    { answer: { status: 200, body: { role: { ...ROLE, name: 'другое' }, expected: SNAPSHOT } }, result: 'saved' },
    { answer: { status: 200 }, result: 'unknown' },
    { answer: { status: 409, body: { error: 'role-conflict' } }, result: 'conflict' },
    { answer: { status: 503 }, result: 'unknown' },
    { answer: { status: 403, body: { error: 'forbidden' } }, result: 'refused' },
  ])('an update ends as $result', async ({ answer, result }) => {
    guild();
    rest.answer = () => answer;
    expect((await updateGuildRole('g1', 'r1', { name: 'x' })).state).toBe(result);
  });

  it('keeps a saved answer without a matching snapshot from counting as confirmed', async () => {
    guild();
    rest.answer = () => ({ status: 200, body: { role: { ...ROLE, name: 'другое' }, expected: SNAPSHOT } });
    expect(await updateGuildRole('g1', 'r1', { name: 'x' })).toEqual({ state: 'saved', role: { ...ROLE, name: 'другое' } });
  });
});

const ROLE = { id: 'r1', guildId: 'g1', name: 'x', color: null, position: 1, permissions: 0 };
const SNAPSHOT = { name: 'x', color: null, permissions: 0, hoist: false, mentionable: false, style: 'одноцветный', colorSecondary: null };

describe('category moves', () => {
  const category = (id: string, position: number) => ({ id, guildId: 'g1', name: id, position });

  it('quick drags send one move; a refusal restores the order from before the first', async () => {
    const categories = [category('a', 0), category('b', 1), category('c', 2)];
    guild({ categories });
    rest.answer = () => ({ status: 403, body: { error: 'forbidden' } });
    reorderCategorySoon('a', 2);
    await vi.advanceTimersByTimeAsync(200);
    reorderCategorySoon('a', 1);
    expect(app().guild?.categories.map((item) => [item.id, item.position])).toEqual([['b', 0], ['a', 1], ['c', 2]]);
    await vi.advanceTimersByTimeAsync(500);
    expect(rest.fetches).toEqual([{ url: '/api/categories/a/move', method: 'PATCH', body: { position: 1 } }]);
    expect(app().guild?.categories).toEqual(categories);
    expect(lastToast()).toMatchObject({ authorName: 'Раздел не перемещён', preview: 'Не хватает прав на управление каналами этого сервера.' });
  });

  it('an accepted move keeps the new order', async () => {
    guild({ categories: [category('a', 0), category('b', 1)] });
    reorderCategorySoon('b', 0);
    await vi.advanceTimersByTimeAsync(500);
    expect(app().guild?.categories.map((item) => item.id)).toEqual(['b', 'a']);
    expect(app().toasts).toEqual([]);
  });
});
