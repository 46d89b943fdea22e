// Creating servers, adding people, channel copies and settings, and the raid guard.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { loadGuilds, selectGuild } from './guildActions';
import { updateGuildMeta } from './memberActions';
import { объяснитьОтказ, serviceToast } from '../view';
import { текстКодаОтказа } from '../../services/refusals/refusalTexts';
import { setGuilds } from './setGuilds';
import { addMemberAnswerSchema } from '../../shared/wire/guilds';

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });

async function change(title: string, path: string, init: RequestInit, overrides: Record<number, string> = {}): Promise<RequestOutcome> {
  const outcome = await запрос(path, init);
  if (!outcome.ok) await объяснитьОтказ(title, outcome, overrides);
  return outcome;
}

/** Creates a server from a template and opens it; null when it was not confirmed. */
export async function createGuild(name: string, template?: string, icon?: string): Promise<string | null> {
  const outcome = await change('Сервер не создан', '/api/guilds', { method: 'POST', ...json({ name, ...(template ? { template } : {}), ...(icon ? { icon } : {}) }) }, {
    409: 'Вы уже состоите в предельном числе серверов.',
  });
  if (!outcome.ok) return null;
  const body = (await outcome.json().catch(() => null)) as { id?: unknown; icon?: unknown } | null;
  if (typeof body?.id !== 'string' || body.id.trim() === '') {
    serviceToast('guild-create-unknown', 'Сервер', 'Не удалось подтвердить создание. Проверьте список серверов перед повтором.');
    return null;
  }
  const id = body.id;
  // An icon the answer lacks is set by the ordinary update; the server stands even if that fails,
  // so the creation still counts as done and is never repeated into a second server.
  if (icon && body.icon !== icon) await updateGuildMeta(id, { icon });
  await loadGuilds();
  await selectGuild(id);
  return id;
}

export type AddResult = 'добавлен' | 'уже' | 'отказ' | 'нет-ответа';
export async function addMemberToGuild(guildId: string, userId: string): Promise<AddResult> {
  const outcome = await запрос(`/api/guilds/${guildId}/members`, { method: 'POST', ...json({ steamId64: userId }) });
  if (outcome.ok) {
    const answer = addMemberAnswerSchema.safeParse(await outcome.json().catch(() => null));
    return !answer.success ? 'нет-ответа' : answer.data.added ? 'добавлен' : 'уже';
  }
  await объяснитьОтказ('Не удалось добавить', outcome, { 403: 'Не хватает прав, чтобы добавлять людей на этот сервер.', 404: 'Такого человека нет.' });
  return outcome.status === 0 || outcome.status >= 500 ? 'нет-ответа' : 'отказ';
}

export const cloneChannel = (id: string) =>
  change('Канал не склонирован', `/api/channels/${id}/clone`, { method: 'POST', ...json({}) }, {
    403: 'Нужно право управлять каналами — и доступ в сам канал.',
    404: 'Канала больше нет.',
  });

export async function updateChannel(id: string, patch: Record<string, unknown>): Promise<boolean> {
  const outcome = await запрос(`/api/channels/${id}`, { method: 'PATCH', ...json(patch) });
  if (!outcome.ok) {
    serviceToast(`channel-save-${id}`, 'Не удалось сохранить', outcome.status === 403 ? 'Нужны права на управление каналами.' : 'Проверьте значения и попробуйте снова.', { тон: 'отказ' });
  }
  return outcome.ok;
}

const dropRaid = (id: string) =>
  setGuilds((state) => {
    if (!state.набеги[id]) return {};
    const набеги = { ...state.набеги };
    delete набеги[id];
    return { набеги };
  });

/** A guard that had already ended (409 "raid-not-active") counts as lifted. */
export async function снятьНабег(id: string): Promise<boolean> {
  const outcome = await запрос(`/api/guilds/${id}/raid`, { method: 'DELETE' });
  if (!outcome.ok && outcome.status === 409 && outcome.отказ?.error === 'raid-not-active') {
    dropRaid(id);
    serviceToast(`raid-${id}`, 'Защита от набега', текстКодаОтказа(outcome.отказ) ?? 'Защита от набега уже снята.', { тон: 'успех' });
    return true;
  }
  if (!outcome.ok) {
    await объяснитьОтказ('Защита не снята', outcome, { 403: 'Снять защиту может только тот, кто управляет сервером.' });
    return false;
  }
  const body = (await outcome.json().catch(() => null)) as { already?: unknown; quietUntil?: unknown } | null;
  dropRaid(id);
  const quiet = typeof body?.quietUntil === 'number' ? ` Датчик не поднимет её снова до ${new Date(body.quietUntil).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' })}.` : '';
  serviceToast(`raid-${id}`, 'Защита от набега', body?.already === true ? 'Защита от набега уже снята.' : `Защита снята.${quiet}`, { тон: 'успех' });
  return true;
}

/** Raid guard labels for the frame. */
export const raidReason = (reason: string) => (reason === 'fresh' ? 'Много новых аккаунтов подряд' : 'Много входов разом');
export const RAID_RULE = 'аккаунты моложе суток пока не входят и не пишут';
export const raidState = (until: number) => `защита от набега до ${new Date(until).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' })}`;
