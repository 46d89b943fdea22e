// Invite links sent to people, and a plain message sent to a person, each with its own nonce: an
// unconfirmed send is repeated with the same nonce, so the service never delivers it twice.
import { newUuid } from '../../shared/uuid';
import { мойПотолок } from '../../shared/ceilings';
import { текстОграничения } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import { createInvite, type InviteResult } from './invitations';
import { rateLimitText } from './joining';
import { me } from '../core/currentUser';
import { уровеньСЛьготой } from '../../shared/personLevel';
import { serverNow } from '../../services/api/serverClock';
import { send, sendAndWait, type SendResult, selectDm } from '../chat';
import { объяснитьОтказ, serviceToast } from '../view';
import { ensureDm, requestDm } from '../people';
import { app } from '../core/useApp';

/** true delivered, false refused or abandoned, null not confirmed ("сервер не ответил", "нет связи"). */
export type LinkResult = boolean | null;
export type LinkTarget = { dmId: string } | { steamId64: string };

const PENDING_MAX = 128;
const NOT_SENT = 'Приглашение не отправлено';
const UNCONFIRMED = new Set(['сервер не ответил', 'нет связи']);

const withoutStop = (text: string) => text.replace(/[.\s]+$/u, '');

/** Why an invite was not created, without a final full stop: the caller names the server after it. */
export function inviteRefusalText(result: InviteResult): string {
  const standing = текстОграничения(result.отказ);
  if (standing) return withoutStop(standing);
  if (result.status === 403) return 'Нужно право приглашать на этот сервер';
  if (result.status === 409) return 'На сервере уже предельное число приглашений — старые надо отозвать';
  if (result.status === 429) return withoutStop(rateLimitText(result));
  if (result.status === 0) return result.почему === 'истекло' ? 'Сервер не ответил вовремя — попробуйте ещё раз' : result.почему === 'нет-связи' ? 'Похоже, нет связи' : 'Сервер не выбран';
  return 'Не получилось создать приглашение';
}

const guildName = (guildId: string) =>
  app().guilds.find((guild) => guild.id === guildId)?.name ?? (app().guild?.id === guildId ? app().guild?.name : undefined) ?? 'сервер';

/** The invitation text, or null after the refusal toast. */
async function inviteText(guildId: string): Promise<string | null> {
  const result = await createInvite(guildId);
  const name = guildName(guildId);
  if (!result.code) {
    serviceToast(`invite-link-${guildId}`, 'Не удалось', `${inviteRefusalText(result)} (сервер «${name}»).`, { тон: 'отказ' });
    return null;
  }
  return `Заходи на «${name}» — ${location.origin}/invite/${encodeURIComponent(result.code)}`;
}

/** Creates an invite, opens the DM with the person and sends the link as an ordinary message. */
export async function inviteByLink(guildId: string, userId: string): Promise<boolean> {
  const owner = captureSessionOwner();
  const text = await inviteText(guildId);
  if (!text || !owner()) return false;
  const dmId = await ensureDm(userId);
  if (!dmId || !owner()) return false;
  selectDm(dmId);
  return send({ content: text, channelId: dmId }) !== null;
}

/** The DM of a person, opened without a toast of its own; null after the refusal toast. */
async function personDm(userId: string, title: string, forbidden: string): Promise<string | null> {
  const answer = await requestDm(userId);
  if (answer && 'dm' in answer) return answer.dm.id;
  if (answer) await объяснитьОтказ(title, answer.outcome, { 403: forbidden });
  else if (me()) serviceToast(`dm-unconfirmed-${userId}`, title, 'Не удалось обработать ответ сервера. Попробуйте ещё раз.');
  return null;
}

function verdict(result: SendResult): LinkResult {
  if (result.ок) return true;
  return UNCONFIRMED.has(result.почему ?? '') ? null : false;
}

interface WaitingInvite {
  nonce: string;
  sent: boolean;
  settled: boolean;
  channelId: string | null;
  content: string | null;
  running: Promise<LinkResult> | null;
}

// Per (user, guild, target): one send in flight, kept while unconfirmed so a repeat reuses its nonce.
const pending = new Map<string, WaitingInvite>();

/** Sends an invite link to a person or a group; calls for the same user, guild and target share one send. */
export function sendInviteLink(guildId: string, target: LinkTarget, isCurrent: () => boolean = () => true): Promise<LinkResult> {
  const actor = me()?.steamId64;
  if (!actor) return Promise.resolve(false);
  const key = `${actor}\n${guildId}\n${'dmId' in target ? `dm:${target.dmId}` : `u:${target.steamId64}`}`;
  const known = pending.get(key);
  if (known?.running) return known.running;
  if (!known && pending.size >= PENDING_MAX) {
    serviceToast('invite-links-full', NOT_SENT, 'Слишком много приглашений ждут ответа сервера — повторите их по одному.');
    return Promise.resolve(false);
  }
  const entry: WaitingInvite = known ?? { nonce: newUuid(), sent: false, settled: false, channelId: 'dmId' in target ? target.dmId : null, content: null, running: null };
  pending.set(key, entry);
  const owner = captureSessionOwner();
  const still = () => owner() && isCurrent();
  const run = async (): Promise<LinkResult> => {
    entry.content ??= await inviteText(guildId);
    if (entry.content === null || !still()) return false;
    if (entry.channelId === null && 'steamId64' in target) {
      entry.channelId = await personDm(target.steamId64, NOT_SENT, 'Этому человеку сейчас нельзя написать — этот человек принимает сообщения не от всех.');
    }
    if (entry.channelId === null || !still()) return false;
    const result = await sendAndWait({ channelId: entry.channelId, content: entry.content, nonce: entry.nonce, ...(entry.sent ? { retry: true } : {}) });
    entry.sent = true;
    const outcome = verdict(result);
    entry.settled = outcome !== null;
    return outcome;
  };
  entry.running = run().then((result) => {
    entry.running = null;
    // Nothing went out yet, or the outcome is known: the next call starts afresh.
    if ((entry.settled || !entry.sent) && pending.get(key) === entry) pending.delete(key);
    return result;
  });
  return entry.running;
}

/** Sends a plain message to a person's DM. */
export async function sendDirect(userId: string, text: string): Promise<LinkResult> {
  const user = me();
  const content = text.trim();
  if (!user || content === '') return false;
  if (content.length > мойПотолок('символов в сообщении', уровеньСЛьготой(user.level, user.levelUntil, serverNow()), user.ceilings as Record<string, unknown> | undefined)) {
    serviceToast(`direct-${userId}`, 'Сообщение не отправлено', 'Сообщение слишком длинное.');
    return false;
  }
  const owner = captureSessionOwner();
  const dmId = await personDm(userId, 'Сообщение не отправлено', 'Этот человек принимает сообщения не от всех.');
  if (!dmId || !owner()) return false;
  return verdict(await sendAndWait({ channelId: dmId, content, nonce: newUuid() }));
}

export function resetInviteLinks(): void {
  pending.clear();
}
