// Sending chat messages: a pending row at once, the frame over the gateway, the echo by nonce. A
// nonce is the only key tying a row, its frames, its timer and its waiter; every repeated send of
// one row reuses it with retry = true, so the service never stores a message twice.
import { newUuid } from '../../shared/uuid';
import { запрос } from '../../services/api/apiClient';
import { текстКодаОтказа } from '../../services/refusals/refusalTexts';
import { insertIntoFeed, confirmInFeed, МЕСТНЫЙ_НОМЕР } from './feedRules';
import { keepOutboxRows, вернутьсяКПоследним } from './history';
import { gatewayConnection, sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { readLocal, writeLocal } from '../core/localWrites';
import { textEmoji } from './emojiCatalogue';
import { receiveMessage } from './receiveMessage';
import { loadWireValidation, проверитьБезопасно } from '../../shared/wireValidation';
import { Feed } from './messageFeed';
import type { Message } from '../core/types';
import { app, useApp } from '../core/useApp';
import { setChat } from './setChat';

export { МЕСТНЫЙ_НОМЕР };
export const OUTBOX_KEY = 'quoval_outbox';
const FAIL_AFTER_MS = 10_000;
const RESEND_AFTER_MS = 3000;
const LOOKUP_GAP_MS = 60_000;
const KEY_MAP_LIMIT = 500;
const SAVED_ROWS = 30;

export interface SendResult {
  ок: boolean;
  метка: string;
  почему?: string;
  отменено?: boolean;
  неизвестно?: boolean;
}

interface Запись {
  body: Record<string, unknown>;
  channelId: string;
  generation: number | null;
  /** Without a generation: the frame waits in the connection's queue, else it never left the page. */
  queued: boolean;
  sentAt: number;
  resent: boolean;
}

const ledger = new Map<string, Запись>();
const timers = new Map<string, ReturnType<typeof setTimeout>>();
const waiters = new Map<string, (result: SendResult) => void>();
const rowKeys = new Map<string, string>();
const pendingChannels = new Set<string>();
const restored = new Map<string, Message[]>();
const checkedAt = new Map<string, number>();
const ownSendAt = new Map<string, number>();

export const ключСтроки = (id: string): string => rowKeys.get(id) ?? id;
export const ownSendTime = (channelId: string): number => ownSendAt.get(channelId) ?? -Infinity;

function rememberRowKey(confirmedId: string, pendingId: string) {
  rowKeys.delete(confirmedId);
  rowKeys.set(confirmedId, pendingId);
  if (rowKeys.size > KEY_MAP_LIMIT) rowKeys.delete(rowKeys.keys().next().value as string);
}

export const SHORT_REASONS: Readonly<Record<string, string>> = {
  'too-fast': 'слишком часто',
  slowmode: 'медленный режим',
  timeout: 'у вас тайм-аут',
  'no-access': 'писать туда нельзя',
  'i-blocked': 'вы заблокировали этого человека',
  undeliverable: 'не доставлено',
  fanout: 'похоже на рассылку',
  'forward-many': 'слишком много пересылок',
  'forward-nsfw': 'из канала 18+ — только в канал 18+',
  unverified: 'там пока нельзя писать',
  standing: 'ограничение учётной записи',
  'no-attach': 'вложения туда нельзя',
  'no-poll': 'опросы туда нельзя',
  'too-long': 'слишком длинное',
  'too-many-attachments': 'слишком много вложений',
  'sticker-gone': 'стикер удалён',
  'sticker-frozen': 'стикер заморожен',
  'sticker-off': 'стикеры выключены',
  'sticker-not-member': 'стикер с чужого сервера',
  'sticker-external': 'чужие стикеры туда нельзя',
  'sticker-no-perm': 'чужие стикеры туда нельзя',
};
export const shortReason = (reason: unknown): string => (typeof reason === 'string' && SHORT_REASONS[reason]) || 'не удалось';

const FINAL_TEXTS: Readonly<Record<string, string>> = {
  rules: 'Сначала примите правила сервера — окно с ними уже открыто.',
  'automod-unavailable': 'Проверка правил сервера временно недоступна. Сообщение не отправлено. Попробуйте позже.',
  'i-blocked': 'Вы заблокировали этого человека. Снимите блокировку в настройках, чтобы написать.',
  undeliverable:
    'Сообщение не доставлено. Обычно это значит, что у вас нет общего сервера, либо человек принимает сообщения только от друзей, либо вас заблокировали.',
  fanout:
    'Это сообщение слишком похоже на рассылку: тот же текст только что ушёл в несколько разных чатов. Повторные попытки только отодвигают срок — напишите своими словами.',
  'no-access': 'Здесь вам сейчас нельзя писать: канал закрыт для вас правами или правилом.',
  'no-poll-edit': 'Опрос нельзя изменить текстом — его можно только закрыть или удалить.',
  'comment-failed': 'Пересланное доставлено, а ваше слово к нему — нет. Напишите его обычным сообщением.',
};
const CODE_TEXT_REASONS = new Set(['forward-no-edit', 'forward-nsfw', 'no-poll-close', 'sticker-gone', 'sticker-frozen', 'sticker-off', 'sticker-not-member', 'sticker-external', 'sticker-no-perm']);

export function finalRefusalText(frame: Record<string, unknown>): string | undefined {
  const reason = typeof frame.reason === 'string' ? frame.reason : typeof frame.error === 'string' ? frame.error : '';
  if (FINAL_TEXTS[reason]) return FINAL_TEXTS[reason];
  if (reason === 'standing') {
    const text = typeof frame.message === 'string' && frame.message.trim() !== '' ? frame.message : 'Сейчас вы можете только читать — из-за ограничения учётной записи.';
    return `${text} Подробности — в настройках, раздел «Репутация».`;
  }
  if (reason === 'too-long') return текстКодаОтказа({ ...frame, error: 'too-long' }) ?? undefined;
  if (reason === 'too-many-attachments') {
    return `В одно сообщение помещается не больше ${typeof frame.max === 'number' ? frame.max : 10} вложений — уберите лишние и отправьте снова.`;
  }
  if (reason === 'poll-too-many') return `В опросе может быть не больше ${typeof frame.max === 'number' ? frame.max : 10} вариантов — уберите лишние.`;
  if (CODE_TEXT_REASONS.has(reason) || reason.startsWith('thread-')) return текстКодаОтказа({ ...frame, error: reason }) ?? undefined;
  return undefined;
}

function startFailTimer(nonce: string) {
  const old = timers.get(nonce);
  if (old !== undefined) clearTimeout(old);
  timers.set(
    nonce,
    setTimeout(() => {
      timers.delete(nonce);
      if (!app().wsUp) return;
      const entry = ledger.get(nonce);
      const channelId = entry?.channelId;
      if (!channelId) return;
      const row = app().messages[channelId]?.find((message) => message.id === МЕСТНЫЙ_НОМЕР + nonce);
      if (!row?.pending) return;
      markRow(channelId, nonce, { pending: false, failed: true });
      void lookupByNonce([nonce]);
    }, FAIL_AFTER_MS),
  );
}

function settle(nonce: string, result: SendResult) {
  const timer = timers.get(nonce);
  if (timer !== undefined) clearTimeout(timer);
  timers.delete(nonce);
  ledger.delete(nonce);
  const waiter = waiters.get(nonce);
  waiters.delete(nonce);
  waiter?.(result);
}

function markRow(channelId: string, nonce: string, patch: Partial<Message>) {
  const id = МЕСТНЫЙ_НОМЕР + nonce;
  setChat((state) => {
    const feed = state.messages[channelId];
    if (!feed?.some((message) => message.id === id)) return {};
    return { messages: { ...state.messages, [channelId]: feed.update((message) => (message.id === id ? { ...message, ...patch } : message)) } };
  });
  saveOutbox();
}

/** Sends the frame: the generation that took it, or null with whether it waits in the queue. */
function sendBody(body: Record<string, unknown>): { generation: number | null; queued: boolean } {
  const connection = gatewayConnection();
  const frame = { t: 'msg:send', d: body };
  if (sendFrame(frame) && connection) return { generation: connection.поколение(), queued: false };
  return { generation: null, queued: !!connection?.isQueued(frame) };
}

function transmit(nonce: string, channelId: string, body: Record<string, unknown>) {
  ledger.set(nonce, { body, channelId, ...sendBody(body), sentAt: Date.now(), resent: false });
  startFailTimer(nonce);
}

export interface SendParams {
  content: string;
  attachments?: Record<string, unknown>[];
  replyTo?: Message | null;
  mentions?: string[];
  poll?: { question: string; options: string[]; multi: boolean; minutes: number } | null;
  channelId?: string | null;
  nonce?: string;
  sticker?: Record<string, unknown> | null;
  gif?: Record<string, unknown> | null;
}

export function send(params: SendParams): string | null {
  const channelId = params.channelId ?? app().currentChannelId;
  const user = me();
  const content = params.content.trim();
  const attachments = params.attachments ?? [];
  if (!channelId || !user) return null;
  if (content === '' && attachments.length === 0 && !params.poll && !params.sticker && !params.gif) return null;
  const nonce = params.nonce ?? newUuid();
  // A reader deep in the history sees the message land among the latest ones.
  if (app().оторвано[channelId]) вернутьсяКПоследним(channelId);
  const mentions = (params.mentions ?? []).filter((id) => id !== user.steamId64);
  const emojis = textEmoji(content);
  const now = Date.now();
  const row: Message = {
    id: МЕСТНЫЙ_НОМЕР + nonce,
    channelId,
    authorId: user.steamId64,
    authorName: user.name,
    authorAvatar: user.avatar,
    content,
    attachments,
    reactions: [],
    replyTo: (params.replyTo as Message['replyTo']) ?? null,
    kind: params.poll ? 'poll' : null,
    poll: params.poll
      ? {
          question: params.poll.question,
          options: params.poll.options.map((text) => ({ text, votes: 0 })),
          multi: params.poll.multi,
          closesAt: params.poll.minutes > 0 ? new Date(now + params.poll.minutes * 60_000).toISOString() : null,
          mine: [],
          total: 0,
        }
      : null,
    createdAt: new Date(now).toISOString(),
    pending: true,
    ...(mentions.length > 0 ? { mentions } : {}),
    ...(emojis ? { emojis } : {}),
    ...(params.sticker ? { sticker: params.sticker as Message['sticker'] } : {}),
    ...(params.gif ? { gif: params.gif as Message['gif'] } : {}),
  };
  setChat((state) => {
    const feed = (state.messages[channelId] ?? Feed.empty).without(row.id);
    return { messages: { ...state.messages, [channelId]: feed.push(row) } };
  });
  pendingChannels.add(channelId);
  const body: Record<string, unknown> = { channelId, content, nonce };
  if (attachments.length > 0) body.attachments = attachments;
  if (params.replyTo) body.replyTo = params.replyTo.id;
  if (mentions.length > 0) body.mentions = mentions;
  if (params.poll) body.poll = params.poll;
  if (params.sticker && typeof params.sticker.id === 'string') body.stickerId = params.sticker.id;
  if (params.gif) body.gif = params.gif;
  if (params.nonce !== undefined) body.retry = true;
  ownSendAt.set(channelId, now);
  transmit(nonce, channelId, body);
  saveOutbox();
  return nonce;
}

/** Sends an existing pending row's message (an upload-bound row whose files are in). */
export function sendRow(
  nonce: string,
  channelId: string,
  parts: { content: string; attachments: Record<string, unknown>[]; replyTo?: string; mentions?: string[] },
): void {
  const body: Record<string, unknown> = { channelId, content: parts.content, nonce };
  if (parts.attachments.length > 0) body.attachments = parts.attachments;
  if (parts.replyTo) body.replyTo = parts.replyTo;
  if (parts.mentions && parts.mentions.length > 0) body.mentions = parts.mentions;
  pendingChannels.add(channelId);
  ownSendAt.set(channelId, Date.now());
  transmit(nonce, channelId, body);
  saveOutbox();
}

/** A row taken back by the user: its timer and ledger entry go. */
export function withdrawSend(nonce: string): void {
  const timer = timers.get(nonce);
  if (timer !== undefined) clearTimeout(timer);
  timers.delete(nonce);
  ledger.delete(nonce);
}

export function retrySend(row: Message): void {
  if (!row.id.startsWith(МЕСТНЫЙ_НОМЕР)) return;
  const nonce = row.id.slice(МЕСТНЫЙ_НОМЕР.length);
  const poll = row.poll
    ? {
        question: row.poll.question,
        options: row.poll.options.map((option) => option.text),
        multi: row.poll.multi,
        minutes: row.poll.closesAt ? Math.max(1, Math.round((Date.parse(row.poll.closesAt) - Date.now()) / 60_000)) : 0,
      }
    : null;
  restored.get(row.channelId)?.splice(0);
  // A frame of this row still waiting in the offline queue would go out beside the retry.
  gatewayConnection()?.отозвать((frame) => frame.t === 'msg:send' && (frame.d as { nonce?: unknown } | undefined)?.nonce === nonce);
  // A sticker record without its picture (deleted since) is not sent again.
  const sticker = row.sticker && typeof (row.sticker as { url?: unknown }).url === 'string' ? (row.sticker as Record<string, unknown>) : null;
  send({
    content: row.content,
    attachments: row.attachments,
    replyTo: row.replyTo as Message | null,
    mentions: row.mentions,
    poll,
    channelId: row.channelId,
    nonce,
    sticker,
    gif: row.gif as Record<string, unknown> | null,
  });
}

/** `msg:new` with a nonce: the echo of our own send. */
export function acknowledge(nonce: string, message: Message): void {
  settle(nonce, { ок: true, метка: nonce });
  const pendingId = МЕСТНЫЙ_НОМЕР + nonce;
  if (app().messages[message.channelId]?.some((row) => row.id === pendingId)) rememberRowKey(message.id, pendingId);
  dropRestored(nonce);
}

/** `send-refused` or `rate` with a nonce. */
export function refuse(nonce: string, frame: Record<string, unknown>, rate: boolean): void {
  const reason = rate ? 'слишком часто' : shortReason(frame.reason);
  settle(nonce, { ок: false, метка: nonce, почему: reason });
  const finalFail = rate ? undefined : finalRefusalText(frame);
  for (const [channelId, feed] of Object.entries(app().messages)) {
    if (feed.some((message) => message.id === МЕСТНЫЙ_НОМЕР + nonce)) {
      markRow(channelId, nonce, { pending: false, failed: true, ...(finalFail ? { finalFail } : {}) });
    }
  }
}

/** Each time the gateway is up: re-send what an older connection may have lost. */
export function onGatewayUp(): void {
  const connection = gatewayConnection();
  if (!connection) return;
  const current = connection.поколение();
  for (const [nonce, entry] of [...ledger]) {
    const row = app().messages[entry.channelId]?.find((message) => message.id === МЕСТНЫЙ_НОМЕР + nonce);
    if (!row) {
      ledger.delete(nonce);
      continue;
    }
    // A queued frame went out with the open; one that could not even be queued is sent now.
    if (entry.generation === null && entry.queued) entry.generation = current;
    else if ((entry.generation === null || entry.generation < current) && !entry.resent) {
      entry.resent = true;
      setTimeout(
        () => {
          const live = ledger.get(nonce);
          const still = app().messages[entry.channelId]?.find((message) => message.id === МЕСТНЫЙ_НОМЕР + nonce);
          if (!live || !still?.pending) return;
          const body = { ...live.body, retry: true };
          const sent = sendBody(body);
          live.body = body;
          live.generation = sent.generation;
          live.queued = sent.queued;
          // A re-send that did not leave the page is due again at the next open.
          live.resent = sent.generation !== null || sent.queued;
          live.sentAt = Date.now();
          startFailTimer(nonce);
        },
        Math.max(0, entry.sentAt + RESEND_AFTER_MS - Date.now()),
      );
    }
    startFailTimer(nonce);
  }
}

function dropRestored(nonce: string) {
  for (const rows of restored.values()) {
    const at = rows.findIndex((row) => row.id === МЕСТНЫЙ_НОМЕР + nonce);
    if (at >= 0) rows.splice(at, 1);
  }
}

export async function lookupByNonce(nonces: readonly string[]): Promise<void> {
  const now = Date.now();
  const wanted = [...new Set(nonces)].filter((nonce) => now - (checkedAt.get(nonce) ?? -Infinity) > LOOKUP_GAP_MS).slice(0, 30);
  const user = me();
  if (wanted.length === 0 || !user) return;
  const outcome = await запрос('/api/messages/by-nonce', { method: 'POST', body: JSON.stringify({ nonces: wanted }) });
  if (!outcome.ok) return;
  const reply = (await outcome.json()) as { nonces?: Record<string, string>; messages?: unknown[] } | null;
  // Right after a reload the schemas may still be on their way; without them every record would fail.
  if (!(await loadWireValidation().then(() => true, () => false))) return;
  if (me()?.steamId64 !== user.steamId64) return;
  if (!reply || !reply.nonces || typeof reply.nonces !== 'object' || !Array.isArray(reply.messages)) return;
  const byId = new Map<string, Message>();
  for (const record of reply.messages) {
    // Checked like any message from the service: a record that fails its schema settles nothing.
    const checked = проверитьБезопасно('messageSchema', record);
    if (!checked.success) continue;
    const message = receiveMessage(checked.data as Record<string, unknown>, user.steamId64);
    byId.set(message.id, message);
  }
  for (const nonce of wanted) {
    const message = byId.get(reply.nonces[nonce] ?? '');
    if (!message) {
      checkedAt.set(nonce, Date.now());
      continue;
    }
    settle(nonce, { ок: true, метка: nonce });
    dropRestored(nonce);
    const pendingId = МЕСТНЫЙ_НОМЕР + nonce;
    setChat((state) => {
      const feed = state.messages[message.channelId];
      if (!feed) return {};
      if (feed.some((row) => row.id === pendingId)) rememberRowKey(message.id, pendingId);
      return { messages: { ...state.messages, [message.channelId]: confirmInFeed(feed, pendingId, message) } };
    });
  }
  saveOutbox();
  if (checkedAt.size > 200) for (const [nonce, at] of checkedAt) if (Date.now() - at > LOOKUP_GAP_MS) checkedAt.delete(nonce);
}

// A row still waiting for its files keeps its text and the files already stored; the files on
// their way do not outlive the page.
function withoutUploads(row: Message): Message {
  if (!row.загрузка) return row;
  const saved = { ...row };
  delete saved.загрузка;
  return saved;
}

/** A row of the channel waits for its files: it is saved with the others from now on. */
export function keepPendingChannel(channelId: string): void {
  pendingChannels.add(channelId);
  saveOutbox();
}

export function saveOutbox(): void {
  const user = me();
  if (!user) return;
  const rows: Message[] = [];
  for (const channelId of [...pendingChannels]) {
    const own = (app().messages[channelId] ?? []).filter((message) => message.id.startsWith(МЕСТНЫЙ_НОМЕР));
    if (own.length === 0 && !(restored.get(channelId)?.length ?? 0)) pendingChannels.delete(channelId);
    rows.push(...own.map(withoutUploads));
  }
  for (const list of restored.values()) rows.push(...list.filter((row) => !rows.some((other) => other.id === row.id)));
  writeLocal(OUTBOX_KEY, rows.length === 0 ? null : { владелец: user.steamId64, строки: rows.slice(-SAVED_ROWS) });
}

// Echoes, removed rows and trims change a pending channel's feed without passing through here.
useApp.subscribe((state, previous) => {
  if (state.messages === previous.messages) return;
  for (const channelId of pendingChannels) if (state.messages[channelId] !== previous.messages[channelId]) return saveOutbox();
});

/** At the start of a session: the saved rows of this user come back as failed rows. */
export function restoreOutbox(): void {
  const user = me();
  const saved = readLocal<{ владелец?: unknown; строки?: unknown } | null>(OUTBOX_KEY, null);
  if (!user || !saved || saved.владелец !== user.steamId64 || !Array.isArray(saved.строки)) return;
  const nonces: string[] = [];
  for (const raw of saved.строки as Record<string, unknown>[]) {
    if (typeof raw?.id !== 'string' || !raw.id.startsWith(МЕСТНЫЙ_НОМЕР) || typeof raw.channelId !== 'string' || typeof raw.content !== 'string') continue;
    const row = { ...(raw as unknown as Message), pending: false, failed: true };
    delete row.загрузка;
    const list = restored.get(row.channelId) ?? [];
    if (!list.some((item) => item.id === row.id)) list.push(row);
    restored.set(row.channelId, list);
    pendingChannels.add(row.channelId);
    nonces.push(row.id.slice(МЕСТНЫЙ_НОМЕР.length));
  }
  void lookupByNonce(nonces);
}

export function restoredRows(channelId: string): Message[] {
  return restored.get(channelId) ?? [];
}

/** After a channel's latest page: the restored rows are placed and its failed rows looked up. */
export function afterLatestPageLoaded(channelId: string): void {
  restored.delete(channelId);
  const failed = (app().messages[channelId] ?? []).filter((row) => row.failed && !row.загрузка && row.id.startsWith(МЕСТНЫЙ_НОМЕР));
  void lookupByNonce(failed.map((row) => row.id.slice(МЕСТНЫЙ_НОМЕР.length)));
}

export const hasPending = (channelId: string): boolean => pendingChannels.has(channelId);

keepOutboxRows({ pending: hasPending, restored: restoredRows, afterLatestPage: afterLatestPageLoaded });

export function forwardMessage(message: Message, channelId: string, comment?: string, given?: string): Promise<SendResult> {
  const nonce = given ?? newUuid();
  const body: Record<string, unknown> & { nonce: string } = {
    channelId,
    content: message.content,
    attachments: message.attachments ?? [],
    forwardedFromId: message.id,
    nonce,
  };
  if (message.sticker && 'id' in message.sticker) body.stickerId = message.sticker.id;
  if (message.gif) body.gif = message.gif;
  const note = comment?.trim();
  if (note) body.comment = note;
  if (given !== undefined) body.retry = true;
  return sendAndWait(body);
}

/** A `msg:send` without a feed row, settled by its echo or refusal, or after 10 s of silence. */
export function sendAndWait(body: Record<string, unknown> & { nonce: string }): Promise<SendResult> {
  const nonce = body.nonce;
  const connection = gatewayConnection();
  if (!connection) return Promise.resolve({ ок: false, метка: nonce, почему: 'нет связи' });
  if (!connection.send({ t: 'msg:send', d: body })) {
    connection.отозвать((frame) => (frame.d as { nonce?: unknown } | undefined)?.nonce === nonce);
    return Promise.resolve({ ок: false, метка: nonce, почему: 'нет связи' });
  }
  return waitForNonce(nonce);
}

/** The echo or refusal of a frame already sent with this nonce; "сервер не ответил" after 10 s. */
export function waitForNonce(nonce: string): Promise<SendResult> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      waiters.delete(nonce);
      resolve({ ок: false, метка: nonce, почему: 'сервер не ответил' });
    }, FAIL_AFTER_MS);
    waiters.set(nonce, (result) => {
      clearTimeout(timer);
      resolve(result);
    });
  });
}

/** Sends an edit; false when it neither left nor waits in the connection's queue, so nothing would carry it. */
export function editMessage(id: string, content: string, attachments?: Record<string, unknown>[]): boolean {
  const frame = { t: 'msg:edit', d: attachments ? { id, content, attachments } : { id, content } };
  return sendFrame(frame) || !!gatewayConnection()?.isQueued(frame);
}

export function deleteMessage(id: string): boolean {
  return sendFrame({ t: 'msg:delete', d: { id } });
}

export function deleteMessagesBulk(channelId: string, ids: readonly string[]): boolean {
  const distinct = [...new Set(ids)].slice(0, 100);
  if (distinct.length === 0) return false;
  return sendFrame({ t: 'msg:bulk-delete', d: { channelId, ids: distinct } });
}

export function votePoll(messageId: string, options: number[]): boolean {
  const chosen = [...new Set(options)].sort((a, b) => a - b);
  setChat((state) => {
    const messages = { ...state.messages };
    for (const [channelId, feed] of Object.entries(messages)) {
      const voted = feed.find((message) => message.id === messageId && message.poll);
      if (!voted) continue;
      const poll = voted.poll!;
      const before = new Set(poll.mine ?? []);
      const after = new Set(chosen);
      const total = poll.total + (before.size === 0 && after.size > 0 ? 1 : 0) - (before.size > 0 && after.size === 0 ? 1 : 0);
      const next = {
        ...poll,
        mine: chosen,
        total,
        options: poll.options.map((option, index) => ({
          ...option,
          votes: option.votes + (after.has(index) && !before.has(index) ? 1 : 0) - (before.has(index) && !after.has(index) ? 1 : 0),
        })),
      };
      messages[channelId] = feed.update((message) => (message === voted ? { ...message, poll: next } : message));
    }
    return { messages };
  });
  return sendFrame({ t: 'poll:vote', d: { messageId, options: chosen } });
}

export function closePoll(messageId: string): boolean {
  return sendFrame({ t: 'poll:close', d: { messageId } });
}

/** Places a confirmed message into a held feed by the insertion rule. */
export function putInFeed(channelId: string, message: Message, pendingId?: string): void {
  setChat((state) => {
    const feed = state.messages[channelId];
    if (!feed) return {};
    return { messages: { ...state.messages, [channelId]: pendingId ? confirmInFeed(feed, pendingId, message) : insertIntoFeed(feed, message) } };
  });
}

export function resetOutbox(): void {
  for (const timer of timers.values()) clearTimeout(timer);
  timers.clear();
  ledger.clear();
  for (const [nonce, waiter] of waiters) waiter({ ок: false, метка: nonce, почему: 'нет связи' });
  waiters.clear();
  rowKeys.clear();
  pendingChannels.clear();
  restored.clear();
  checkedAt.clear();
  ownSendAt.clear();
}

