// Joining a server or a group by an invite code. A refusal ends in one toast; a success that the
// answer does not confirm says so instead of guessing.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { ждатьМс, текстКодаОтказа, текстОграничения, текстОтказаПоЧастоте } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import { loadGuilds, selectGuild } from './guildActions';
import { selectDm } from '../chat';
import { открытьЗаявкуНаВход, открытьЗнакомство, serviceToast } from '../view';
import { loadDms } from '../people';
import { app } from '../core/useApp';

const CODE = /^[A-Za-z0-9_-]{1,64}$/;
const ID = /^[A-Za-z0-9_-]{1,64}$/;
const WHERE = 'по ссылке-приглашению';
const AGAIN = ' Потом откройте ссылку снова.';
const NO_LINK = 'Не удалось присоединиться. Проверьте связь и откройте ссылку снова.';

type Body = Record<string, unknown> | null;
const readBody = async (outcome: RequestOutcome): Promise<Body> => {
  const body = await outcome.json().catch(() => null);
  return body && typeof body === 'object' && !Array.isArray(body) ? (body as Record<string, unknown>) : null;
};
/** The rate text with the wait the body names, else the one of the "retry-after" header. */
export const rateLimitText = (outcome: Pick<RequestOutcome, 'отказ' | 'ждатьМс'>): string =>
  текстОтказаПоЧастоте(ждатьМс(outcome.отказ) > 0 ? outcome.отказ : { ...(outcome.отказ ?? {}), retryAfterMs: outcome.ждатьМс });
const rateText = (outcome: RequestOutcome) => rateLimitText(outcome) + AGAIN;

export function joinRefusalText(outcome: RequestOutcome): string {
  const body = outcome.отказ;
  if (body?.error === 'invites-paused' && typeof body.message === 'string' && body.message.trim() !== '') return body.message;
  if (outcome.status !== 429) {
    const text = текстОграничения(body) ?? текстКодаОтказа(body);
    if (text) return text;
  }
  switch (outcome.status) {
    case 404:
      return 'Приглашение недействительно — такой ссылки нет.';
    case 410:
      return 'Срок приглашения истёк или оно уже использовано. Попросите новую ссылку.';
    case 403:
      return body?.paused === true ? 'Вход по приглашениям временно закрыт — попросите владельца открыть его.' : 'На этом сервере вы в бане — присоединиться нельзя.';
    case 409:
      return 'Вы уже состоите в предельном числе серверов. Выйдите из одного и попробуйте снова.';
    case 429:
      return rateText(outcome);
    default:
      return NO_LINK;
  }
}

const serverToast = (code: string, text: string) => serviceToast(`invite-${code}`, 'Приглашение', text, { where: WHERE, тон: 'отказ' });
const groupToast = (code: string, text: string) => serviceToast(`group-invite-${code}`, 'Приглашение в группу', text, { where: WHERE, тон: 'отказ' });

/** Joins a server by its code; true once the service took the person in. */
export async function join(code: string): Promise<boolean> {
  if (!CODE.test(code)) {
    serverToast('bad', 'Приглашение недействительно — такой ссылки нет.');
    return false;
  }
  const owner = captureSessionOwner();
  const outcome = await запрос(`/api/invites/${encodeURIComponent(code)}`, { method: 'POST' });
  if (!owner()) return false;
  if (!outcome.ok) {
    const guildId = outcome.отказ?.guildId;
    if (outcome.status === 403 && outcome.отказ?.error === 'join-apply' && typeof guildId === 'string' && ID.test(guildId)) {
      открытьЗаявкуНаВход({ guildId, code });
    } else serverToast(code, joinRefusalText(outcome));
    return false;
  }
  const body = await readBody(outcome);
  const guildId = body?.guildId;
  if (typeof guildId !== 'string' || !ID.test(guildId)) {
    serverToast(code, 'Не удалось подтвердить вход на сервер. Проверьте список серверов перед повтором.');
    return false;
  }
  await loadGuilds();
  if (!owner()) return true;
  await selectGuild(guildId);
  const welcome = body?.welcome as { rules?: unknown; onboarding?: unknown } | null | undefined;
  if (owner() && (welcome?.rules || welcome?.onboarding)) открытьЗнакомство(guildId);
  return true;
}

function groupRefusal(outcome: RequestOutcome): string {
  const standing = текстОграничения(outcome.отказ);
  if (standing) return standing;
  const error = outcome.отказ?.error;
  if (outcome.status === 409 || error === 'group-full' || error === 'closed or full') return 'В группе уже максимум участников — попросите кого-нибудь освободить место.';
  if (outcome.status === 403) return 'Присоединиться нельзя: с кем-то из участников у вас взаимная блокировка.';
  if (outcome.status === 429) return rateText(outcome);
  return NO_LINK;
}

/** Joins a group by its code; true once the service took the person in. */
export async function joinGroup(code: string): Promise<boolean> {
  if (!CODE.test(code)) {
    groupToast('bad', NO_LINK);
    return false;
  }
  const owner = captureSessionOwner();
  const outcome = await запрос(`/api/dm-invites/${encodeURIComponent(code)}`, { method: 'POST' });
  if (!owner()) return false;
  if (!outcome.ok) {
    groupToast(code, groupRefusal(outcome));
    return false;
  }
  const body = await readBody(outcome);
  const dmId = typeof body?.dmId === 'string' ? body.dmId : typeof body?.id === 'string' ? body.id : null;
  if (body?.ok !== true && dmId === null) {
    groupToast(code, 'Не удалось подтвердить вход в группу. Проверьте список групп перед повтором.');
    return false;
  }
  await loadDms();
  if (owner() && dmId !== null && app().dms.some((dm) => dm.id === dmId)) selectDm(dmId);
  return true;
}

/** A group invite card: a known group opens, another is joined. */
export async function enterGroupInvite(dmId: string, code: string): Promise<boolean> {
  if (app().dms.some((dm) => dm.id === dmId)) {
    selectDm(dmId);
    return true;
  }
  return joinGroup(code);
}
