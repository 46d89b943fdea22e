// Sending chat messages: a pending row at once, the frame over the gateway, the echo by nonce. A
// nonce is the only key tying a row, its frames, its timer and its waiter; every repeated send of
// one row reuses it with retry = true, so the service never stores a message twice.
import { newUuid } from '../../shared/uuid';
import { запрос, type ApiOptions } from '../../services/api/apiClient';
import { finalRefusalText, shortReason } from '../../services/refusals/sendRefusalTexts';
import { confirmInFeed, МЕСТНЫЙ_НОМЕР } from './feedRules';
import { keepOutboxRows, вернутьсяКПоследним } from './history';
import { gatewayConnection, sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { textEmoji } from './emojiCatalogue';
import { receiveMessage } from './receiveMessage';
import { loadWireValidation, checkSafely } from '../../shared/wireValidation';
import { Feed } from './messageFeed';
import type { Message } from '../core/types';
import { app } from '../core/useApp';
import { setChat } from './setChat';
import { resetQueuedEdits, sendQueuedEdits } from './queuedEdits';
import { addPendingChannel, dropRestored, forgetRestored, hasPending, readSavedOutbox, resetOutboxStorage, restoredRows, saveOutbox } from './outboxStorage';

const FAIL_AFTER_MS = 10_000;
const RESEND_AFTER_MS = 3000;
const LOOKUP_GAP_MS = 60_000;
const KEY_MAP_LIMIT = 500;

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
const checkedAt = new Map<string, number>();
const ownSendAt = new Map<string, number>();

export const ключСтроки = (id: string): string => rowKeys.get(id) ?? id;
export const ownSendTime = (channelId: string): number => ownSendAt.get(channelId) ?? -Infinity;

function rememberRowKey(confirmedId: string, pendingId: string) {
  rowKeys.delete(confirmedId);
  rowKeys.set(confirmedId, pendingId);
  if (rowKeys.size > KEY_MAP_LIMIT) rowKeys.delete(rowKeys.keys().next().value as string);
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
  addPendingChannel(channelId);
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
  addPendingChannel(channelId);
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
  sendQueuedEdits();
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

interface ByNonceReply {
  /** The id each found nonce was stored under. */
  nonces: Record<string, unknown>;
  /** The stored records, unchecked. */
  messages: unknown[];
}

/** Asks the service which of these nonces it stored; null when it did not say. */
export async function askByNonce(nonces: readonly string[], init: RequestInit = {}, options?: ApiOptions): Promise<ByNonceReply | null> {
  const outcome = await запрос('/api/messages/by-nonce', { ...init, method: 'POST', body: JSON.stringify({ nonces }) }, options);
  if (!outcome.ok) return null;
  const reply = (await outcome.json()) as { nonces?: unknown; messages?: unknown } | null;
  if (!reply || typeof reply.nonces !== 'object' || reply.nonces === null || !Array.isArray(reply.messages)) return null;
  return { nonces: reply.nonces as Record<string, unknown>, messages: reply.messages };
}

export async function lookupByNonce(nonces: readonly string[]): Promise<void> {
  const now = Date.now();
  const wanted = [...new Set(nonces)].filter((nonce) => now - (checkedAt.get(nonce) ?? -Infinity) > LOOKUP_GAP_MS).slice(0, 30);
  const user = me();
  if (wanted.length === 0 || !user) return;
  const reply = await askByNonce(wanted);
  if (!reply) return;
  // Right after a reload the schemas may still be on their way; without them every record would fail.
  if (!(await loadWireValidation().then(() => true, () => false))) return;
  if (me()?.steamId64 !== user.steamId64) return;
  const byId = new Map<string, Message>();
  for (const record of reply.messages) {
    // Checked like any message from the service: a record that fails its schema settles nothing.
    const checked = checkSafely('messageSchema', record);
    if (!checked.success) continue;
    const message = receiveMessage(checked.data as Record<string, unknown>, user.steamId64);
    byId.set(message.id, message);
  }
  for (const nonce of wanted) {
    const id = reply.nonces[nonce];
    const message = typeof id === 'string' ? byId.get(id) : undefined;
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

/** At the start of a session: the saved rows of this user come back as failed rows. */
export function restoreOutbox(): void {
  void lookupByNonce(readSavedOutbox());
}

/** After a channel's latest page: the restored rows are placed and its failed rows looked up. */
function afterLatestPageLoaded(channelId: string): void {
  forgetRestored(channelId);
  const failed = (app().messages[channelId] ?? []).filter((row) => row.failed && !row.загрузка && row.id.startsWith(МЕСТНЫЙ_НОМЕР));
  void lookupByNonce(failed.map((row) => row.id.slice(МЕСТНЫЙ_НОМЕР.length)));
}

keepOutboxRows({ pending: hasPending, restored: restoredRows, afterLatestPage: afterLatestPageLoaded });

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

export function resetOutbox(): void {
  for (const timer of timers.values()) clearTimeout(timer);
  timers.clear();
  ledger.clear();
  for (const [nonce, waiter] of waiters) waiter({ ок: false, метка: nonce, почему: 'нет связи' });
  waiters.clear();
  rowKeys.clear();
  resetOutboxStorage();
  resetQueuedEdits();
  checkedAt.clear();
  ownSendAt.clear();
}
