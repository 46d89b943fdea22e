// Direct messages, friends, blocks and the answers to calls.
import { запрос, type RequestOutcome } from '../api/apiClient';
import { dmSummarySchema, readDirectDmResponse } from '../shared/wire/people';
import { текстОграничения, текстОтказаПоЧастоте } from '../refusals/refusalTexts';
import type { ConnectionBoundReply } from '../gateway/frame';
import { selectDm } from './history';
import { me, sendFrame } from './link';
import { writeLocal } from './localWrites';
import { объяснитьОтказ } from './refusalToast';
import { служебныйТост } from './toasts';
import { app, setApp } from './useApp';

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const PINS_MAX = 20;
let dmLoads = 0;

export function sortDmsByActivity<T extends { lastMessage?: { createdAt?: string } | null; createdAt?: string }>(list: readonly T[]): T[] {
  const at = (dm: T) => Math.max(Date.parse(dm.lastMessage?.createdAt ?? '') || 0, Date.parse(dm.createdAt ?? '') || 0);
  return [...list].sort((a, b) => at(b) - at(a));
}

export function orderBy<T extends { id: string }>(list: readonly T[], order: readonly string[]): T[] {
  const listed = order.map((id) => list.find((item) => item.id === id)).filter((item): item is T => item !== undefined);
  return [...listed, ...list.filter((item) => !order.includes(item.id))];
}

export async function loadDms(): Promise<void> {
  const number = (dmLoads += 1);
  const outcome = await запрос('/api/dms');
  if (number !== dmLoads || !outcome.ok) return;
  const body = await outcome.json();
  if (!Array.isArray(body)) return;
  const dms = body.map((item) => dmSummarySchema.safeParse(item)).filter((item) => item.success).map((item) => item.data);
  setApp({ dms: sortDmsByActivity(dms) });
}

export async function ensureDm(userId: string): Promise<string | null> {
  const user = me();
  if (!user) return null;
  const outcome = await запрос('/api/dms', { method: 'POST', ...json({ steamId64: userId }) });
  if (!outcome.ok) {
    const code = outcome.отказ?.error;
    const text =
      текстОграничения(outcome.отказ) ??
      (code === 'dm-closed'
        ? 'Этот человек принимает сообщения и звонки только от друзей.'
        : code === 'not allowed'
          ? 'Написать можно тем, с кем есть общий сервер или переписка.'
          : outcome.status === 429
            ? текстОтказаПоЧастоте(outcome.отказ)
            : 'Не удалось открыть переписку. Попробуйте ещё раз.');
    служебныйТост(`dm-open-${userId}`, 'Не получилось написать', text, { тон: 'отказ' });
    return null;
  }
  const dm = readDirectDmResponse(await outcome.json(), user.steamId64, userId);
  if (!dm) return null;
  setApp((state) => ({ dms: sortDmsByActivity([dm, ...state.dms.filter((item) => item.id !== dm.id)]) }));
  return dm.id;
}

export async function openDm(userId: string): Promise<void> {
  const id = await ensureDm(userId);
  if (id) selectDm(id);
}

/** Pinning a 21st conversation is refused and nothing is sent. */
let pinTimer: ReturnType<typeof setTimeout> | null = null;
export function toggleDmPin(id: string): boolean {
  const pins = app().dmPins;
  const next = pins.includes(id) ? pins.filter((pin) => pin !== id) : [id, ...pins];
  if (next.length > PINS_MAX) {
    служебныйТост('dm-pins-full', 'Переписки', 'Больше 20 закреплённых не бывает — открепите что-нибудь.');
    return false;
  }
  setApp({ dmPins: next });
  writeLocal('quoval_dm_pins', next);
  if (pinTimer !== null) clearTimeout(pinTimer);
  pinTimer = setTimeout(async () => {
    pinTimer = null;
    const outcome = await запрос('/api/me/dm-pins', { method: 'PUT', ...json({ pins: app().dmPins }) });
    if (outcome.ok) return;
    if (outcome.status === 0) служебныйТост('pinfail', 'Переписки', 'Закрепление не сохранилось — попробуйте ещё раз.');
    else await объяснитьОтказ('Закрепление не сохранилось', outcome, { 401: 'Вход закончился — войдите заново, и закрепление сохранится.' });
  }, 500);
  return true;
}

// Friend changes share one runner: at most 16 at once and one per person.
const friendJobs = new Set<string>();
const unknown = (outcome: RequestOutcome) => outcome.status === 0 || outcome.status === 408 || outcome.status >= 500;

async function friendChange(person: string, run: () => Promise<RequestOutcome>): Promise<RequestOutcome | 'busy' | 'stale'> {
  if (friendJobs.size >= 16 || friendJobs.has(person)) {
    служебныйТост('friendship-busy', 'Друзья', 'Предыдущие действия ещё выполняются. Подождите и повторите.');
    return 'busy';
  }
  const owner = me()?.steamId64;
  friendJobs.add(person);
  try {
    const outcome = await run();
    return me()?.steamId64 === owner ? outcome : 'stale';
  } finally {
    friendJobs.delete(person);
  }
}

export async function addFriend(userId: string): Promise<string | null> {
  const outcome = await friendChange(userId, () => запрос('/api/friends/request', { method: 'POST', ...json({ steamId64: userId }) }));
  if (typeof outcome === 'string') return outcome;
  if (outcome.ok) {
    const body = (await outcome.json()) as { status?: unknown } | null;
    return body?.status === 'pending' || body?.status === 'accepted' ? null : 'unconfirmed';
  }
  if (unknown(outcome)) return 'unconfirmed';
  if (outcome.status === 429) return `too-many-requests:${outcome.ждатьМс}`;
  if (outcome.отказ?.error === 'standing') return `standing:${String(outcome.отказ.message ?? '')}`;
  return typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : 'error';
}

export async function respondFriend(userId: string, accept: boolean): Promise<void> {
  const outcome = await friendChange(userId, () => запрос('/api/friends/respond', { method: 'POST', ...json({ requester: userId, accept }) }));
  if (typeof outcome === 'string' || outcome.ok) return;
  if (unknown(outcome)) {
    служебныйТост(`friend-respond-${userId}`, accept ? 'Заявка не принята' : 'Заявка не отклонена', 'Ответ на заявку не подтверждён. Проверьте данные перед повтором.');
    return;
  }
  await объяснитьОтказ(accept ? 'Заявка не принята' : 'Заявка не отклонена', outcome, {
    409: 'Список друзей заполнен — освободите место, чтобы принять заявку.',
    404: 'Заявку уже отозвали.',
  });
}

export async function blockUser(id: string): Promise<void> {
  const outcome = await запрос(`/api/users/${id}/block`, { method: 'POST' });
  if (outcome.ok) return;
  if (unknown(outcome)) служебныйТост(`block-${id}`, 'Изменение блокировки не подтверждено', 'Не удалось подтвердить результат. Проверьте список перед повтором — изменение могло пройти.');
  else await объяснитьОтказ('Не удалось заблокировать', outcome, { 409: 'Список блокировок заполнен — снимите старую блокировку, чтобы добавить новую.' });
}

export const isBlocked = (id: string): boolean => app().blocked.some((person) => person.steamId64 === id);
export const isIgnored = (id: string): boolean => app().ignored.some((person) => person.steamId64 === id);

/** Declining an invitation answers on the connection that delivered it, never on a newer one. */
export function dismissIncoming(): void {
  const call = app().incomingCall;
  if (!call) return;
  const invitation = call.invitation as { deliveryId?: string } | undefined;
  const reply = call.reply as ConnectionBoundReply | undefined;
  if (invitation?.deliveryId && reply) reply.send({ t: 'call:invitation-receipt', d: { deliveryId: invitation.deliveryId, intent: 'declined' } });
  else if (typeof call.channelId === 'string') sendFrame({ t: 'call:decline', d: { channelId: call.channelId } });
  setApp({ incomingCall: null });
}
