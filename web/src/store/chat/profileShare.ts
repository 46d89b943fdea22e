// Sharing a person's profile link into several chats. Each chat keeps one nonce for all its attempts,
// so a repeat can never store the link twice; an attempt whose outcome is in doubt is settled by
// asking the service which nonces arrived, never by sending again.
import { newUuid } from '../../shared/uuid';
import { publicPageUrl } from '../../services/api/serviceOrigins';
import { мойПотолок, потолок } from '../../shared/ceilings';
import { уровеньСЛьготой } from '../../shared/personLevel';
import { serverNow } from '../../services/api/serverClock';
import { userId as userIdSchema } from '../../shared/wire/people';
import { sessionGeneration } from '../../services/session/signOutCleanup';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import { gatewayConnection } from '../core/connection';
import { me } from '../core/currentUser';
import { askByNonce, waitForNonce, type SendResult } from './outboxSend';

const NOTE_MAX = 2000;
const CHECK_GAP_MS = 60_000;
const CHECK_LIMIT_MS = 10_000;
const CHAT_ID_MAX = 64;

export const NOT_CONFIRMED = 'Отправка не подтверждена';
const NO_ANSWER = 'Отправка не подтверждена. Проверьте доставку или откройте переписку';
// Reasons after which the link may or may not have arrived.
const DOUBTFUL = new Set(['сервер не ответил', 'нет связи']);

export interface ProfileShare {
  /** The link that is sent. */
  link: string;
  send(channelId: string, note?: string, retry?: boolean): Promise<SendResult>;
  cancel(): void;
}

interface Attempt {
  nonce: string;
  running: Promise<SendResult> | null;
  result: SendResult | null;
  sent: boolean;
}

/** The public address of a person's profile; null for an id that names nobody or when signed out. */
export function profileLink(userId: string): string | null {
  if (!me() || !userIdSchema.safeParse(userId).success) return null;
  return publicPageUrl(`/u/${userId}`);
}

export function createProfileShare(userId: string, isCurrent: () => boolean): ProfileShare | null {
  const user = me();
  const link = profileLink(userId);
  const owner = captureSessionOwner();
  if (!user || !link || !owner()) return null;
  const account = user.steamId64;
  const generation = sessionGeneration();
  const attempts = new Map<string, Attempt>();
  const cancels = new Set<() => void>();
  let cancelled = false;
  let check: { running: Promise<void>; abort: AbortController } | null = null;
  let checkedAt = -Infinity;

  const current = () => !cancelled && owner() && me()?.steamId64 === account && sessionGeneration() === generation && isCurrent();
  const stale = (attempt: Attempt | undefined): SendResult => ({
    ок: false,
    метка: attempt?.nonce ?? '',
    почему: 'Отправка отменена',
    отменено: true,
    ...(attempt?.sent ? { неизвестно: true } : {}),
  });

  const cancel = () => {
    if (cancelled) return;
    cancelled = true;
    unsubscribe();
    const nonces = new Set([...attempts.values()].map((attempt) => attempt.nonce));
    gatewayConnection()?.отозвать((frame) => frame.t === 'msg:send' && nonces.has(String((frame.d as { nonce?: unknown } | undefined)?.nonce)));
    check?.abort.abort();
    for (const stop of [...cancels]) stop();
  };
  const unsubscribe = useSession.subscribe((state) => {
    if (state.user?.steamId64 !== account) cancel();
  });

  /** Settles every attempt in doubt with one by-nonce request, at most once a minute. */
  const checkDelivery = (): Promise<void> => {
    if (check) return check.running;
    if (Date.now() - checkedAt < CHECK_GAP_MS) return Promise.resolve();
    const doubtful = [...attempts.entries()].filter(([, attempt]) => attempt.result?.неизвестно);
    if (doubtful.length === 0) return Promise.resolve();
    checkedAt = Date.now();
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), CHECK_LIMIT_MS);
    const nonces = doubtful.map(([, attempt]) => attempt.nonce);
    const running = (async () => {
      const reply = await askByNonce(nonces, { signal: abort.signal }, { retry: false });
      clearTimeout(timer);
      check = null;
      if (!current() || !reply) return;
      // A reply with more messages than were asked for is not to be trusted.
      if (reply.messages.length > nonces.length) return;
      const map = reply.nonces;
      const messages = reply.messages as { id?: unknown; authorId?: unknown; channelId?: unknown }[];
      for (const [channelId, attempt] of doubtful) {
        const id = map[attempt.nonce];
        const found = typeof id === 'string' && messages.some((message) => message?.id === id && message.authorId === account && message.channelId === channelId);
        // Not found: the link did not arrive, and a repeat under the same nonce is safe.
        attempt.result = found ? { ок: true, метка: attempt.nonce } : { ок: false, метка: attempt.nonce, почему: 'не доставлено' };
      }
    })();
    check = { running, abort };
    return running;
  };

  const transmit = async (channelId: string, attempt: Attempt, content: string, repeat: boolean): Promise<SendResult> => {
    const nonce = attempt.nonce;
    const body: Record<string, unknown> = { channelId, content, profileShareId: userId, attachment: null, nonce };
    if (repeat) body.retry = true;
    const connection = gatewayConnection()!;
    try {
      if (!connection.send({ t: 'msg:send', d: body })) {
        connection.отозвать((frame) => (frame.d as { nonce?: unknown } | undefined)?.nonce === nonce);
        return { ок: false, метка: nonce, почему: 'Нет связи. Сообщение не отправлено' };
      }
    } catch {
      attempt.sent = true;
      return { ок: false, метка: nonce, почему: NOT_CONFIRMED, неизвестно: true };
    }
    attempt.sent = true;
    const answer = await new Promise<SendResult | null>((resolve) => {
      const stop = () => resolve(null);
      cancels.add(stop);
      void waitForNonce(nonce).then((result) => {
        cancels.delete(stop);
        resolve(result);
      });
    });
    if (!answer || !current()) return stale(attempt);
    if (answer.почему === 'сервер не ответил') return { ок: false, метка: nonce, почему: NO_ANSWER, неизвестно: true };
    return answer.почему && DOUBTFUL.has(answer.почему) ? { ...answer, неизвестно: true } : answer;
  };

  const send = async (channelId: string, note: unknown = '', retry = false): Promise<SendResult> => {
    if (typeof channelId !== 'string' || channelId === '' || channelId.length > CHAT_ID_MAX) return { ок: false, метка: '', почему: 'Не выбран получатель' };
    const known = attempts.get(channelId);
    if (!current()) return stale(known);
    if (known?.running) return known.running;
    if (known?.result?.неизвестно) {
      await checkDelivery();
      return current() ? known.result : stale(known);
    }
    if (known?.result && (known.result.ок || !retry)) return known.result;
    if (!gatewayConnection()) return known?.result ?? { ок: false, метка: known?.nonce ?? '', почему: 'Нет связи' };
    if (!known && attempts.size >= потолок('мест пересылки за раз')) return { ок: false, метка: '', почему: 'Выбрано слишком много получателей' };
    if (typeof note !== 'string') return { ок: false, метка: known?.nonce ?? '', почему: 'Некорректное сообщение' };
    const words = note.trim();
    const content = words ? `${words}\n${link}` : link;
    const ceiling = мойПотолок('символов в сообщении', уровеньСЛьготой(user.level, user.levelUntil, serverNow()), user.ceilings as Record<string, unknown> | undefined);
    if (words.length > NOTE_MAX || content.length > ceiling) return { ок: false, метка: known?.nonce ?? '', почему: 'Сообщение слишком длинное' };
    const attempt: Attempt = known ?? { nonce: newUuid(), running: null, result: null, sent: false };
    attempts.set(channelId, attempt);
    const running = transmit(channelId, attempt, content, known !== undefined);
    attempt.running = running;
    const result = await running;
    attempt.running = null;
    attempt.result = result;
    return result;
  };

  return { link, send, cancel };
}
