// REST actions on guilds, channels, categories, roles and members. The store usually waits for the
// gateway's frame; moves are applied first and undone on refusal.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { guildSummarySchema, type Channel } from '../../shared/wire/guilds';
import { captureSessionOwner } from '../../services/session/useSession';
import { me } from '../core/currentUser';
import { объяснитьОтказ, runSingle, serviceToast } from '../view';
import { saveRailSoon } from './shellCache';
import { app, inOneWrite } from '../core/useApp';
import { dropFeed } from '../chat';
import { setGuilds } from './setGuilds';

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const CHANNEL_RIGHTS = 'Не хватает прав на управление каналами этого сервера.';
let guildsRequest = 0;

export { selectGuild, isReadableChannel, firstReadable } from './guildLoad';

export async function loadGuilds(): Promise<void> {
  const number = (guildsRequest += 1);
  const owner = captureSessionOwner();
  const outcome = await запрос('/api/guilds');
  if (number !== guildsRequest || !owner()) return;
  if (!outcome.ok) return объяснитьОтказ('Список серверов не загрузился', outcome);
  const body = await outcome.json();
  if (!owner()) return;
  const list = Array.isArray(body) ? body.map((item) => guildSummarySchema.safeParse(item)).filter((item) => item.success).map((item) => item.data) : [];
  setGuilds({ guilds: list });
  const user = me();
  if (user) saveRailSoon(user.steamId64, list);
}

async function change(title: string, path: string, init: RequestInit, overrides: Record<number, string>): Promise<RequestOutcome> {
  const outcome = await запрос(path, init);
  if (!outcome.ok) await объяснитьОтказ(title, outcome, overrides);
  return outcome;
}

export function createChannel(name: string, type: 'text' | 'voice', options: { categoryId?: string | null; private?: boolean } = {}) {
  const guild = app().currentGuildId;
  if (!guild) return Promise.resolve(null);
  return change('Канал не создан', `/api/guilds/${guild}/channels`, { method: 'POST', ...json({ name, type, categoryId: options.categoryId ?? null, private: options.private ?? false }) }, { 403: CHANNEL_RIGHTS, 409: 'На сервере уже предельное число каналов.' });
}

export function renameChannel(id: string, name: string) {
  return change('Канал не переименован', `/api/channels/${id}`, { method: 'PATCH', ...json({ name }) }, { 404: 'Канала уже нет — список сейчас обновится.' });
}

export async function removeChannel(id: string): Promise<void> {
  const outcome = await запрос(`/api/channels/${id}`, { method: 'DELETE' });
  if (!outcome.ok && outcome.status !== 404) {
    await объяснитьОтказ('Канал не удалён', outcome, { 403: 'Нужно право управлять каналами.' });
    return;
  }
  inOneWrite(() => {
    dropFeed(id);
    setGuilds((state) => ({ guild: state.guild ? { ...state.guild, channels: state.guild.channels.filter((channel) => channel.id !== id) } : null }));
  });
}

/** Before the first move of a batch, per channel; a refusal restores it. */
const moveBatches = new Map<string, { guildId: string; before: Channel[]; timer: ReturnType<typeof setTimeout> | null }>();
const MOVE_QUIET_MS = 450;

function placeLocally(id: string, categoryId: string | null, position: number): void {
  setGuilds((state) => {
    if (!state.guild) return {};
    const moving = state.guild.channels.find((channel) => channel.id === id);
    if (!moving) return {};
    const others = state.guild.channels.filter((channel) => channel.id !== id);
    const inTarget = others.filter((channel) => (channel.categoryId ?? null) === categoryId).sort((a, b) => a.position - b.position);
    inTarget.splice(Math.min(position, inTarget.length), 0, { ...moving, categoryId });
    const renumbered = new Map(inTarget.map((channel, index) => [channel.id, { ...channel, position: index }]));
    const channels = [...others.filter((channel) => !renumbered.has(channel.id)), ...renumbered.values()];
    return { guild: { ...state.guild, channels } };
  });
}

async function sendMove(id: string, categoryId: string | null, position: number): Promise<void> {
  const batch = moveBatches.get(id);
  moveBatches.delete(id);
  const outcome = await запрос(`/api/channels/${id}/move`, { method: 'PATCH', ...json({ categoryId, position }) });
  if (outcome.ok || !batch) return;
  if (app().guild?.id === batch.guildId) setGuilds((state) => ({ guild: state.guild ? { ...state.guild, channels: batch.before } : null }));
  await объяснитьОтказ('Канал не перемещён', outcome, { 403: CHANNEL_RIGHTS, 404: 'Канала или раздела больше нет — обновите страницу.' });
}

export function moveChannel(id: string, categoryId: string | null, position: number): Promise<void> {
  const guild = app().guild;
  if (!guild) return Promise.resolve();
  if (!moveBatches.has(id)) moveBatches.set(id, { guildId: guild.id, before: guild.channels, timer: null });
  placeLocally(id, categoryId, position);
  return sendMove(id, categoryId, position);
}

/** Drags in quick succession send one move after 450 ms of quiet. */
export function moveChannelSoon(id: string, categoryId: string | null, position: number): void {
  const guild = app().guild;
  if (!guild) return;
  const batch = moveBatches.get(id) ?? { guildId: guild.id, before: guild.channels, timer: null };
  moveBatches.set(id, batch);
  placeLocally(id, categoryId, position);
  if (batch.timer !== null) clearTimeout(batch.timer);
  batch.timer = setTimeout(() => void sendMove(id, categoryId, position), MOVE_QUIET_MS);
}

export function createCategory(name: string) {
  const guild = app().currentGuildId;
  if (!guild) return Promise.resolve(null);
  return change('Раздел не создан', `/api/guilds/${guild}/categories`, { method: 'POST', ...json({ name }) }, { 403: CHANNEL_RIGHTS, 409: 'На сервере уже предельное число разделов.' });
}

export function leaveGuild(id: string) {
  return change('С сервера не вышли', `/api/guilds/${id}/leave`, { method: 'POST' }, {
    403: 'Владелец не может выйти — сначала передайте сервер или удалите его.',
    404: 'Вас тут уже нет — список сейчас обновится.',
  });
}

export async function banMember(guild: string, user: string, reason?: string): Promise<boolean> {
  const outcome = await запрос(`/api/guilds/${guild}/bans/${user}`, { method: 'PUT', ...json(reason ? { reason } : {}) });
  if (!outcome.ok) {
    serviceToast(`ban-${user}`, 'Не удалось забанить', outcome.status === 403 ? 'Нужны права, и участник должен быть ниже вас по рангу.' : 'Попробуйте ещё раз.', { тон: 'отказ' });
  }
  return outcome.ok;
}

export function setMemberRole(guild: string, user: string, role: string) {
  return runSingle('member-role', () =>
    change('Роль не изменена', `/api/guilds/${guild}/members/${user}`, { method: 'PATCH', ...json({ role }) }, {
      403: 'Нужны права, и участник должен быть ниже вас по рангу.',
      404: 'Участника здесь уже нет.',
    }),
  );
}

const pinChanges = new Set<string>();
export async function pinMessage(messageId: string, channelId: string, on: boolean): Promise<void> {
  if (pinChanges.size >= 16 || pinChanges.has(messageId)) {
    serviceToast('pin-busy', 'Закреплённые сообщения', 'Предыдущее изменение ещё сохраняется. Подождите и повторите.');
    return;
  }
  pinChanges.add(messageId);
  try {
    const outcome = await запрос(`/api/messages/${messageId}/pin`, { method: on ? 'PUT' : 'DELETE' });
    if (outcome.ok) return;
    if (outcome.status === 0 || outcome.status === 408 || outcome.status >= 500) {
      serviceToast(`pin-unconfirmed-${messageId}`, 'Закреплённые сообщения', 'Не удалось подтвердить изменение закрепления. Проверьте список перед повтором.');
    } else await объяснитьОтказ('Не удалось', outcome, { 403: 'Закреплять может тот, кто управляет сообщениями.' });
  } finally {
    pinChanges.delete(messageId);
    void channelId;
  }
}

export function markGuildRead(guildId: string) {
  return запрос('/api/me/read-guild', { method: 'POST', ...json({ guildId }) });
}
