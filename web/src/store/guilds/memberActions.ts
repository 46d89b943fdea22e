// REST actions on categories, roles, members and voice rooms of a server. Category moves are applied
// first and undone on refusal; the rest wait for the gateway's frame.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { customRoleSchema, readRoleEditResponse, readRoleResponse, type Category, type CustomRole, type roleEditSnapshotSchema } from '../../shared/wire/guilds';
import type { z } from 'zod';
import { invitePauseAnswerSchema, invitePauseEditBodySchema, type InvitePauseAnswer } from '../../shared/wire/guildInvites';

type RoleEditSnapshot = z.infer<typeof roleEditSnapshotSchema>;
import { объяснитьОтказ, runSingle, serviceToast } from '../view';
import { app } from '../core/useApp';
import { setGuilds } from './setGuilds';
import { moveOwnership } from './ownerMove';

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const CHANNEL_RIGHTS = 'Не хватает прав на управление каналами этого сервера.';
const RANK = 'Нужны права, и участник должен быть ниже вас по рангу.';
const unanswered = (outcome: RequestOutcome) => outcome.status === 0 || outcome.status >= 500;

async function change(title: string, path: string, init: RequestInit, overrides: Record<number, string> = {}): Promise<RequestOutcome> {
  const outcome = await запрос(path, init);
  if (!outcome.ok) await объяснитьОтказ(title, outcome, overrides);
  return outcome;
}

const refusalText = (outcome: RequestOutcome): string | null => {
  const message = outcome.отказ?.message;
  return typeof message === 'string' && message !== '' ? message : null;
};

// Categories.
export const renameCategory = (id: string, name: string) =>
  change('Раздел не переименован', `/api/categories/${id}`, { method: 'PATCH', ...json({ name }) }, { 403: CHANNEL_RIGHTS });
export const removeCategory = (id: string) => change('Раздел не удалён', `/api/categories/${id}`, { method: 'DELETE' }, { 403: CHANNEL_RIGHTS });

function placeCategory(id: string, position: number): void {
  setGuilds((state) => {
    if (!state.guild) return {};
    const sorted = [...state.guild.categories].sort((a, b) => a.position - b.position);
    const moving = sorted.find((category) => category.id === id);
    if (!moving) return {};
    const rest = sorted.filter((category) => category.id !== id);
    rest.splice(Math.min(Math.max(position, 0), rest.length), 0, moving);
    return { guild: { ...state.guild, categories: rest.map((category, index) => ({ ...category, position: index })) } };
  });
}

const categoryBatches = new Map<string, { guildId: string; before: Category[]; timer: ReturnType<typeof setTimeout> | null }>();

async function sendCategoryMove(id: string, position: number): Promise<void> {
  const batch = categoryBatches.get(id);
  categoryBatches.delete(id);
  const outcome = await запрос(`/api/categories/${id}/move`, { method: 'PATCH', ...json({ position }) });
  if (outcome.ok || !batch) return;
  if (app().guild?.id === batch.guildId) setGuilds((state) => ({ guild: state.guild ? { ...state.guild, categories: batch.before } : null }));
  await объяснитьОтказ('Раздел не перемещён', outcome, { 403: CHANNEL_RIGHTS });
}

export const reorderCategory = (id: string, position: number) =>
  change('Раздел не перемещён', `/api/categories/${id}/move`, { method: 'PATCH', ...json({ position }) }, { 403: CHANNEL_RIGHTS });

/** Moves at once; drags in quick succession send one move after 450 ms of quiet. */
export function reorderCategorySoon(id: string, position: number): void {
  const guild = app().guild;
  if (!guild) return;
  const batch = categoryBatches.get(id) ?? { guildId: guild.id, before: guild.categories, timer: null };
  categoryBatches.set(id, batch);
  placeCategory(id, position);
  if (batch.timer !== null) clearTimeout(batch.timer);
  batch.timer = setTimeout(() => void sendCategoryMove(id, position), 450);
}

// Server settings.
const MANAGE = 'Не хватает прав на управление этим сервером.';
export const deleteGuild = (id: string) => change('Сервер не удалён', `/api/guilds/${id}`, { method: 'DELETE' }, { 403: 'Удалить сервер может только владелец.' });
export async function transferGuild(id: string, userId: string): Promise<RequestOutcome> {
  const outcome = await change('Сервер не передан', `/api/guilds/${id}/owner`, { method: 'POST', ...json({ userId }) });
  // The page follows the transfer at once, whether or not the service's frame comes first.
  if (outcome.ok) moveOwnership(id, userId);
  return outcome;
}
export const updateGuildMeta = (id: string, patch: Record<string, unknown>) =>
  runSingle('guild-meta', () =>
    change('Настройки не сохранены', `/api/guilds/${id}`, { method: 'PATCH', ...json(patch) }, {
      403: MANAGE,
      400: 'Сервер не принял значения — проверьте имя и выбранный канал.',
    }),
  );
type PauseState = Pick<InvitePauseAnswer, 'invitesPaused' | 'invitesPausedUntil'>;
const samePause = (a: PauseState, b: PauseState) => a.invitesPaused === b.invitesPaused && (a.invitesPausedUntil ?? null) === (b.invitesPausedUntil ?? null);

/** True once the service confirmed; the answer is applied only over the state it was based on (or already equal to it). */
export async function updateInvitePause(id: string, seconds: number, expected: PauseState): Promise<boolean> {
  const body = invitePauseEditBodySchema.safeParse({ seconds, expected });
  if (!body.success) return false;
  const outcome = await change('Пауза не изменена', `/api/guilds/${id}/invite-pause`, { method: 'PATCH', ...json(body.data) }, {
    403: MANAGE,
    409: 'Состояние изменил другой управляющий. Обновите сервер перед повтором.',
  });
  if (!outcome.ok) return false;
  const answer = invitePauseAnswerSchema.safeParse(await outcome.json().catch(() => null));
  if (!answer.success) return false;
  setGuilds((state) => {
    const guild = state.guild;
    if (guild?.id !== id) return {};
    const current = { invitesPaused: guild.invitesPaused === true, invitesPausedUntil: guild.invitesPausedUntil ?? null };
    if (!samePause(current, expected) && !samePause(current, answer.data)) return {};
    return { guild: { ...guild, ...answer.data } };
  });
  return true;
}

// Roles.
const ROLE_CHANGE = 'Эту роль нельзя менять — она не ниже вашей, или в ней есть право, которого нет у вас.';

/** Throws "role-create-unconfirmed" when the answer is lost: the role may exist. */
export async function createGuildRole(guild: string, body: Record<string, unknown>): Promise<CustomRole | null> {
  const outcome = await запрос(`/api/guilds/${guild}/roles`, { method: 'POST', ...json(body) });
  if (!outcome.ok) {
    if (unanswered(outcome)) {
      await объяснитьОтказ('Не удалось', outcome);
      throw new Error('role-create-unconfirmed');
    }
    const text = refusalText(outcome) ?? (outcome.status === 403 ? 'Нужно право «Управление ролями», и роль создаётся ниже вашей.' : 'Попробуйте ещё раз.');
    serviceToast(`role-create-${guild}`, 'Не удалось', text, { тон: 'отказ' });
    return null;
  }
  const role = customRoleSchema.safeParse(await outcome.json());
  if (!role.success || role.data.guildId !== guild) throw new Error('role-create-unconfirmed');
  setGuilds((state) => {
    if (state.guild?.id !== guild) return {};
    const roles = [...(state.guild.roles ?? []).filter((item) => item.id !== role.data.id), role.data].sort((a, b) => b.position - a.position);
    return { guild: { ...state.guild, roles } };
  });
  return role.data;
}

export type RoleUpdate =
  | { state: 'saved'; role: CustomRole; expected?: RoleEditSnapshot }
  | { state: 'conflict'; current?: { role: CustomRole; expected: RoleEditSnapshot } }
  | { state: 'refused' }
  | { state: 'unknown' }
  | { state: 'stale' };

/** A save answered without a readable role and snapshot is not known to have happened. */
export async function updateGuildRole(guild: string, role: string, patch: Record<string, unknown>): Promise<RoleUpdate> {
  const open = app().guild?.id;
  const outcome = await запрос(`/api/guilds/${guild}/roles/${role}`, { method: 'PATCH', ...json(patch) });
  if (app().guild?.id !== open) return { state: 'stale' };
  if (outcome.ok) {
    const body = await outcome.json().catch(() => null);
    const edit = readRoleEditResponse(body, guild, role);
    if (edit) return { state: 'saved', role: edit.role, expected: edit.expected };
    const saved = readRoleResponse(body, guild, role);
    return saved ? { state: 'saved', role: saved } : { state: 'unknown' };
  }
  if (unanswered(outcome)) return { state: 'unknown' };
  if (outcome.отказ?.error === 'role-conflict') {
    const current = readRoleEditResponse(outcome.отказ.current, guild, role);
    return current ? { state: 'conflict', current } : { state: 'conflict' };
  }
  await объяснитьОтказ('Роль не изменена', outcome, { 403: ROLE_CHANGE });
  return { state: 'refused' };
}

export const переставитьРоли = (guild: string, order: readonly string[]) =>
  change('Порядок не изменён', `/api/guilds/${guild}/roles/order`, { method: 'PUT', ...json({ order }) }, {
    403: 'Эту роль нельзя двигать: она не ниже вашей, либо новое место оказалось бы не ниже вас.',
  });
export const deleteGuildRole = (guild: string, role: string) =>
  change('Роль не удалена', `/api/guilds/${guild}/roles/${role}`, { method: 'DELETE' }, { 403: 'Эту роль нельзя удалить — она не ниже вашей.' });

// Members.
export const setMemberCustomRole = (guild: string, user: string, role: string, on: boolean) =>
  change('Роль не изменена', `/api/guilds/${guild}/members/${user}/roles/${role}`, { method: on ? 'PUT' : 'DELETE' }, {
    403: 'Эта роль не ниже вашей — её нельзя выдать.',
  });

export async function setMemberNickname(guild: string, user: string, nickname: string): Promise<boolean> {
  const outcome = await запрос(`/api/guilds/${guild}/members/${user}/nickname`, { method: 'PATCH', ...json({ nickname }) });
  if (outcome.ok) return true;
  const reason = outcome.status === 403 ? 'недостаточно прав' : outcome.status === 404 ? 'участника здесь нет' : 'не получилось';
  serviceToast(`nickname-${user}`, 'Сервер', `Не удалось изменить ник — ${reason}`);
  return false;
}

async function refuse(id: string, path: string, init: RequestInit, forbidden: string, otherwise = 'Попробуйте ещё раз.'): Promise<boolean> {
  const outcome = await запрос(path, init);
  if (!outcome.ok) serviceToast(id, 'Не удалось', outcome.status === 403 ? forbidden : otherwise, { тон: 'отказ' });
  return outcome.ok;
}

export const unbanMember = (guild: string, user: string) =>
  refuse(`unban-${user}`, `/api/guilds/${guild}/bans/${user}`, { method: 'DELETE' }, 'Нужно право «Банить», и снять чужой бан может только тот, кто выше.');
export const timeoutMember = (guild: string, user: string, minutes: number) =>
  refuse(`timeout-${user}`, `/api/guilds/${guild}/timeouts/${user}`, { method: 'PUT', ...json({ minutes }) }, RANK);

export async function kickMember(guild: string, user: string): Promise<boolean> {
  const outcome = await запрос(`/api/guilds/${guild}/members/${user}`, { method: 'DELETE' });
  if (outcome.ok) return true;
  const reason = outcome.status === 403 ? 'недостаточно прав' : outcome.status === 404 ? 'участника здесь нет' : 'не получилось';
  serviceToast(`kick-${user}`, 'Сервер', `Не удалось удалить участника — ${reason}`);
  return false;
}

// Voice rooms.
export async function kickFromVoice(channel: string, user: string): Promise<boolean> {
  const outcome = await запрос(`/api/channels/${channel}/voice-kick`, { method: 'POST', ...json({ steamId64: user }) });
  if (!outcome.ok) {
    serviceToast(`voice-kick-${user}`, 'Голосовой канал', `Не удалось отключить участника — ${outcome.status === 403 ? 'недостаточно прав' : 'не получилось'}`);
  }
  return outcome.ok;
}

const MOVE_REASONS: Record<string, string> = {
  'destination-full': 'в том канале нет места',
  'cannot-enter': 'у участника нет доступа в тот канал',
  'timed-out': 'у участника тайм-аут',
  'not-in-channel': 'участника уже нет в канале',
  outranked: 'участник не ниже вас по рангу',
};

export async function moveToVoice(channel: string, user: string, target: string): Promise<boolean> {
  const outcome = await запрос(`/api/channels/${channel}/voice-move`, { method: 'POST', ...json({ steamId64: user, toChannelId: target }) });
  if (outcome.ok) return true;
  const code = typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : '';
  serviceToast(`voice-move-${user}`, 'Не удалось переместить', `Не получилось — ${MOVE_REASONS[code] ?? 'недостаточно прав'}.`, { тон: 'отказ' });
  return false;
}

export const setVoiceRestriction = (guild: string, user: string, restriction: { muted?: boolean; deafened?: boolean }) =>
  refuse(`voice-restrict-${user}`, `/api/guilds/${guild}/members/${user}/voice`, { method: 'POST', ...json(restriction) }, 'Недостаточно прав или участник не ниже вас по рангу.', 'Не получилось изменить ограничения.');
