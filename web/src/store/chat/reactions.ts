// Reactions: the server's view by revision with the user's own pending changes laid over it, kept
// the same in every copy of a message, and the commands that change them.
import { newUuid } from '../../shared/uuid';
import { запрос, type RequestOutcome } from '../../api/apiClient';
import { serverNow } from '../../api/serverClock';
import { compareReactionRevision, reactionRevision } from '../../shared/messages';
import { REACTION_REQUEST_TTL_MS } from '../../shared/chatLimits';
import { reactionSummarySchema } from '../../shared/wire/chat';
import { эмодзиРеакции } from '../expressions/emojiCatalogue';
import { боковойЗапас, изменитьВЗапасе } from './history';
import { readReactions, requestWithin, resetReactionReads } from './reactionReads';
import { resetReactionPreviews } from './reactionUsers';
import { объяснитьОтказ } from '../view/refusalToast';
import type { Message } from '../core/types';
import { app, setApp } from '../core/useApp';
import { resetWatched, updateWatched, watchedCopy } from './watchedMessages';

const PENDING_MS = 10_000;
const ATTEMPT_MS = 5000;
const ATTEMPTS = 2;
const clientId = newUuid();
let requestNumber = 0;
const commands = new Map<string, AbortController>();
const pendingMessages = new Set<string>();
let expiryTimer: ReturnType<typeof setTimeout> | null = null;

const CUSTOM_EMOJI = /<a?:[a-z0-9_]{2,32}:([0-9a-z]{8,32})>/g;

type EmojiMap = Record<string, { name: string; url: string }>;

export interface ReactionPatch {
  messageId: string;
  rev: string;
  reactions: { emoji: string; count: number }[];
  mine: string[];
  emojis?: EmojiMap | null;
}

export type ReactionChange =
  | { вид: 'retain' }
  | { вид: 'patch'; patch: ReactionPatch; authorized?: boolean }
  | { вид: 'snapshot'; rev: string; reactions: { emoji: string; count: number; mine?: boolean }[]; emojis?: EmojiMap | null }
  | { вид: 'pending'; emoji: string; on: boolean; until: number; emojis?: EmojiMap | null }
  | { вид: 'settled'; emoji: string; on: boolean; until: number }
  | { вид: 'expire'; through: number }
  | { вид: 'reset' }
  | { вид: 'unavailable' };

export function readReactionPatch(value: unknown): ReactionPatch | null {
  const parsed = reactionSummarySchema.safeParse(value);
  return parsed.success ? (parsed.data as ReactionPatch) : null;
}

function display(confirmed: Message['reactions'], pending: NonNullable<Message['reactionPending']>): Message['reactions'] {
  const out = confirmed.map((reaction) => ({ ...reaction }));
  for (const [emoji, entry] of Object.entries(pending)) {
    const at = out.findIndex((reaction) => reaction.emoji === emoji);
    const base = at >= 0 ? out[at] : { emoji, count: 0, mine: false };
    const count = (base.count ?? 0) + (entry.on ? 1 : 0) - (base.mine ? 1 : 0);
    if (count <= 0) {
      if (at >= 0) out.splice(at, 1);
    } else if (at >= 0) out[at] = { ...base, count, mine: entry.on };
    else out.push({ emoji, count, mine: entry.on });
  }
  return out;
}

/** Custom emoji entries limited to the ids the text or the reactions still name. */
function emojiMapFor(message: Message, reactions: Message['reactions'], ...maps: (EmojiMap | null | undefined)[]): EmojiMap | undefined {
  const text = `${message.content} ${reactions.map((reaction) => reaction.emoji).join(' ')}`;
  const named = new Set(Array.from(text.matchAll(CUSTOM_EMOJI), (match) => match[1]));
  const merged: EmojiMap = {};
  for (const map of maps) for (const [id, entry] of Object.entries(map ?? {})) if (named.has(id)) merged[id] = entry;
  return Object.keys(merged).length > 0 ? merged : undefined;
}

/** The reaction state rule: one change applied to one message record. */
export function применитьРеакции(message: Message, change: ReactionChange): Message {
  let confirmed = message.reactionConfirmed ?? message.reactions;
  let revision = message.reactionRevision;
  let unavailable = message.reactionUnavailable ?? false;
  let pending = { ...(message.reactionPending ?? {}) };
  let emojis: EmojiMap | null | undefined;
  if (change.вид === 'patch' || change.вид === 'snapshot') {
    const rev = change.вид === 'patch' ? change.patch.rev : change.rev;
    if (reactionRevision(rev) === undefined) return message;
    const order = revision === undefined ? 1 : compareReactionRevision(rev, revision);
    const taken = order > 0 || (order === 0 && unavailable && (change.вид === 'snapshot' || change.authorized === true));
    if (!taken) return message;
    if (change.вид === 'patch') {
      const mine = new Set(change.patch.mine);
      confirmed = change.patch.reactions.map((reaction) => ({ emoji: reaction.emoji, count: reaction.count, mine: mine.has(reaction.emoji) }));
      emojis = change.patch.emojis;
    } else {
      confirmed = change.reactions.map((reaction) => ({ emoji: reaction.emoji, count: reaction.count, mine: reaction.mine ?? false }));
      emojis = change.emojis;
    }
    revision = reactionRevision(rev);
    unavailable = false;
  } else if (change.вид === 'pending') {
    pending[change.emoji] = { on: change.on, until: change.until };
    emojis = change.emojis;
  } else if (change.вид === 'settled') {
    const entry = pending[change.emoji];
    if (entry?.on === change.on && entry.until === change.until) delete pending[change.emoji];
  } else if (change.вид === 'expire') {
    pending = Object.fromEntries(Object.entries(pending).filter(([, entry]) => entry.until > change.through));
  } else if (change.вид === 'reset') {
    pending = {};
  } else if (change.вид === 'unavailable') {
    unavailable = true;
    pending = {};
  }
  const optimistic = Object.keys(pending).length > 0;
  const reactions = display(unavailable ? [] : confirmed, pending);
  const out: Message = { ...message, reactions, reactionOptimistic: optimistic, reactionUnavailable: unavailable };
  const map = emojiMapFor(message, [...confirmed, ...reactions], message.emojis, emojis);
  if (map) out.emojis = map;
  else delete out.emojis;
  if (revision !== undefined) out.reactionRevision = revision;
  if (optimistic || unavailable) out.reactionConfirmed = confirmed;
  else delete out.reactionConfirmed;
  if (optimistic) out.reactionPending = pending;
  else delete out.reactionPending;
  return out;
}

const REACTION_FIELDS = ['reactions', 'reactionRevision', 'reactionConfirmed', 'reactionPending', 'reactionOptimistic', 'reactionUnavailable', 'emojis'] as const;

/** A copy of a message with the reaction state of another copy. */
export function сРеакциямиИз(copy: Message, from: Message): Message {
  const out = { ...copy } as Record<string, unknown>;
  for (const key of REACTION_FIELDS) {
    if (from[key] === undefined) delete out[key];
    else out[key] = from[key];
  }
  return out as unknown as Message;
}

function copiesOf(messageId: string): Message[] {
  const copies: Message[] = [];
  for (const feed of Object.values(app().messages)) {
    const found = feed.get(messageId);
    if (found) copies.push(found);
  }
  const channelId = copies[0]?.channelId ?? watchedCopy(messageId)?.channelId;
  const aside = channelId ? боковойЗапас(channelId).find((message) => message.id === messageId) : undefined;
  if (aside) copies.push(aside);
  const watched = watchedCopy(messageId);
  if (watched) copies.push(watched);
  return copies;
}

/** The copy with the newest reaction revision, wherever it is kept. */
export function newestCopy(messageId: string): Message | undefined {
  let best: Message | undefined;
  for (const copy of copiesOf(messageId)) if (!best || compareReactionRevision(copy.reactionRevision, best.reactionRevision) > 0) best = copy;
  return best;
}

/** Applies a change to the newest copy and gives every copy the result. */
export function изменитьРеакции(messageId: string, change: ReactionChange): void {
  const source = newestCopy(messageId);
  if (!source) return;
  const next = применитьРеакции(source, change);
  if (next === source && change.вид !== 'retain') return;
  const sync = (message: Message) => (message.id === messageId ? сРеакциямиИз(message, next) : message);
  setApp((state) => {
    let changed = false;
    const messages = { ...state.messages };
    for (const [channelId, feed] of Object.entries(state.messages)) {
      const next = feed.replace(messageId, sync);
      if (next === feed) continue;
      messages[channelId] = next;
      changed = true;
    }
    return changed ? { messages } : {};
  });
  изменитьВЗапасе(source.channelId, (list) => (list.some((message) => message.id === messageId) ? list.map(sync) : list));
  updateWatched(messageId, sync);
}

function armExpiry(): void {
  if (expiryTimer !== null) clearTimeout(expiryTimer);
  expiryTimer = null;
  let earliest = Infinity;
  for (const id of [...pendingMessages]) {
    const entries = Object.values(newestCopy(id)?.reactionPending ?? {});
    if (entries.length === 0) pendingMessages.delete(id);
    for (const entry of entries) earliest = Math.min(earliest, entry.until);
  }
  if (earliest === Infinity) return;
  expiryTimer = setTimeout(() => {
    expiryTimer = null;
    const now = Date.now();
    for (const id of [...pendingMessages]) {
      if (!Object.values(newestCopy(id)?.reactionPending ?? {}).some((entry) => entry.until <= now)) continue;
      изменитьРеакции(id, { вид: 'expire', through: now });
      void readReactions(id);
    }
    armExpiry();
  }, Math.max(0, earliest - Date.now()));
}

export async function toggleReaction(messageId: string, emoji: string): Promise<void> {
  const message = newestCopy(messageId);
  if (!message) return;
  const on = !message.reactions.some((reaction) => reaction.emoji === emoji && reaction.mine);
  const until = Date.now() + PENDING_MS;
  изменитьРеакции(messageId, { вид: 'pending', emoji, on, until, emojis: эмодзиРеакции(emoji, message.emojis) });
  pendingMessages.add(messageId);
  armExpiry();
  const key = `${messageId}\u0000${emoji}`;
  commands.get(key)?.abort();
  const controller = new AbortController();
  commands.set(key, controller);
  let patched = false;
  let last: RequestOutcome | null = null;
  for (let attempt = 0; attempt < ATTEMPTS && !patched; attempt += 1) {
    requestNumber += 1;
    last = await requestWithin(
      `/api/messages/${encodeURIComponent(messageId)}/reactions`,
      { method: 'POST', body: JSON.stringify({ emoji, on, request: { clientId, number: requestNumber, expiresAt: Math.floor(serverNow() + REACTION_REQUEST_TTL_MS) } }) },
      ATTEMPT_MS,
      controller.signal,
    );
    if (controller.signal.aborted) return;
    if (last.ok) {
      const patch = readReactionPatch(await last.json());
      if (controller.signal.aborted) return;
      if (patch?.messageId === messageId) {
        изменитьРеакции(messageId, { вид: 'patch', patch, authorized: true });
        patched = true;
      }
    } else if (last.status >= 400 && last.status < 500) break;
  }
  if (commands.get(key) === controller) commands.delete(key);
  изменитьРеакции(messageId, { вид: 'settled', emoji, on, until });
  armExpiry();
  if (last && !last.ok) await объяснитьОтказ('Реакции', last);
  if (!patched) void readReactions(messageId);
}

/** One attempt; a usable answer is applied, a refusal explained. */
async function command(messageId: string, path: string): Promise<boolean> {
  const outcome = await запрос(path, { method: 'DELETE' });
  if (!outcome.ok) {
    await объяснитьОтказ('Реакции', outcome);
    return false;
  }
  const patch = readReactionPatch(await outcome.json());
  if (patch?.messageId === messageId) изменитьРеакции(messageId, { вид: 'patch', patch, authorized: true });
  return true;
}

const reactionsPath = (messageId: string) => `/api/messages/${encodeURIComponent(messageId)}/reactions`;

export const removeReaction = (messageId: string, emoji: string, userId: string): Promise<boolean> =>
  command(messageId, `${reactionsPath(messageId)}/${encodeURIComponent(emoji)}/${encodeURIComponent(userId)}`);

export const clearEmojiReactions = (messageId: string, emoji?: string): Promise<boolean> =>
  command(messageId, emoji === undefined ? reactionsPath(messageId) : `${reactionsPath(messageId)}/${encodeURIComponent(emoji)}`);

export const clearReactions = (messageId: string): Promise<boolean> => clearEmojiReactions(messageId);

/** Sign-out: commands, reads, timers, previews and watched messages all end. */
export function resetReactions(): void {
  for (const controller of commands.values()) controller.abort();
  commands.clear();
  pendingMessages.clear();
  if (expiryTimer !== null) clearTimeout(expiryTimer);
  expiryTimer = null;
  resetReactionReads();
  resetReactionPreviews();
  resetWatched();
}
