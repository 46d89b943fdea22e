// Reactions: the server's view by revision with the user's own pending changes laid over it.
import { newUuid } from '../shared/uuid';
import { запрос } from '../api/apiClient';
import { serverNow } from '../api/serverClock';
import { compareReactionRevision, reactionRevision } from '../shared/messages';
import { REACTION_REQUEST_TTL_MS } from '../shared/chatLimits';
import { reactionSummarySchema } from '../shared/wire/chat';
import { объяснитьОтказ } from './refusalToast';
import { me } from './link';
import type { Message } from './types';
import { app, setApp } from './useApp';

const PENDING_MS = 10_000;
const clientId = newUuid();
let requestNumber = 0;
const commands = new Map<string, AbortController>();

export interface ReactionPatch {
  messageId: string;
  rev: string;
  reactions: { emoji: string; count: number }[];
  mine: string[];
  emojis?: Record<string, { name: string; url: string }> | null;
}

export type ReactionChange =
  | { вид: 'patch'; patch: ReactionPatch; authorized?: boolean }
  | { вид: 'snapshot'; rev: string; reactions: { emoji: string; count: number; mine?: boolean }[] }
  | { вид: 'pending'; emoji: string; on: boolean; until: number }
  | { вид: 'settled'; emoji: string; until: number }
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

/** The reaction state rule: one change applied to one message record. */
export function применитьРеакции(message: Message, change: ReactionChange): Message {
  let confirmed = message.reactionConfirmed ?? message.reactions;
  let revision = message.reactionRevision;
  let unavailable = message.reactionUnavailable ?? false;
  let pending = { ...(message.reactionPending ?? {}) };
  const me_ = me()?.steamId64;
  if (change.вид === 'patch' || change.вид === 'snapshot') {
    const rev = change.вид === 'patch' ? change.patch.rev : change.rev;
    if (reactionRevision(rev) === undefined) return message;
    const order = revision === undefined ? 1 : compareReactionRevision(rev, revision);
    const taken = order > 0 || (order === 0 && unavailable && (change.вид === 'snapshot' || change.authorized === true));
    if (!taken) return message;
    if (change.вид === 'patch') {
      const mine = new Set(change.patch.mine);
      confirmed = change.patch.reactions.map((reaction) => ({ emoji: reaction.emoji, count: reaction.count, mine: mine.has(reaction.emoji) }));
    } else {
      confirmed = change.reactions.map((reaction) => ({ emoji: reaction.emoji, count: reaction.count, mine: reaction.mine ?? false }));
    }
    revision = reactionRevision(rev);
    unavailable = false;
  } else if (change.вид === 'pending') {
    pending[change.emoji] = { on: change.on, until: change.until };
  } else if (change.вид === 'settled') {
    if (pending[change.emoji]?.until === change.until) delete pending[change.emoji];
  } else if (change.вид === 'expire') {
    pending = Object.fromEntries(Object.entries(pending).filter(([, entry]) => entry.until > change.through));
  } else if (change.вид === 'reset') {
    pending = {};
  } else {
    unavailable = true;
    pending = {};
  }
  void me_;
  const optimistic = Object.keys(pending).length > 0;
  const out: Message = {
    ...message,
    reactions: display(unavailable ? [] : confirmed, pending),
    reactionOptimistic: optimistic,
    reactionUnavailable: unavailable,
  };
  if (revision !== undefined) out.reactionRevision = revision;
  if (optimistic || unavailable) out.reactionConfirmed = confirmed;
  else delete out.reactionConfirmed;
  if (optimistic) out.reactionPending = pending;
  else delete out.reactionPending;
  return out;
}

/** Applies a change to every copy of the message in the held feeds. */
export function изменитьРеакции(messageId: string, change: ReactionChange): void {
  setApp((state) => {
    let changed = false;
    const messages = { ...state.messages };
    for (const [channelId, feed] of Object.entries(state.messages)) {
      const at = feed.findIndex((message) => message.id === messageId);
      if (at < 0) continue;
      const next = применитьРеакции(feed[at], change);
      if (next === feed[at]) continue;
      const copy = [...feed];
      copy[at] = next;
      messages[channelId] = copy;
      changed = true;
    }
    return changed ? { messages } : {};
  });
}

function findMessage(messageId: string): Message | undefined {
  for (const feed of Object.values(app().messages)) {
    const found = feed.find((message) => message.id === messageId);
    if (found) return found;
  }
  return undefined;
}

export async function toggleReaction(messageId: string, emoji: string): Promise<void> {
  const message = findMessage(messageId);
  if (!message) return;
  const on = !message.reactions.some((reaction) => reaction.emoji === emoji && reaction.mine);
  const until = Date.now() + PENDING_MS;
  изменитьРеакции(messageId, { вид: 'pending', emoji, on, until });
  const key = `${messageId}\u0000${emoji}`;
  commands.get(key)?.abort();
  const controller = new AbortController();
  commands.set(key, controller);
  let patched = false;
  let refusal: Awaited<ReturnType<typeof запрос>> | null = null;
  for (let attempt = 0; attempt < 2 && !patched && !controller.signal.aborted; attempt += 1) {
    requestNumber += 1;
    const outcome = await запрос(`/api/messages/${encodeURIComponent(messageId)}/reactions`, {
      method: 'POST',
      signal: controller.signal,
      body: JSON.stringify({ emoji, on, request: { clientId, number: requestNumber, expiresAt: Math.floor(serverNow() + REACTION_REQUEST_TTL_MS) } }),
    });
    if (controller.signal.aborted) return;
    if (outcome.ok) {
      const patch = readReactionPatch(await outcome.json());
      if (patch) {
        изменитьРеакции(messageId, { вид: 'patch', patch, authorized: true });
        patched = true;
      }
    } else if (outcome.status !== 0) {
      refusal = outcome;
      break;
    }
  }
  if (commands.get(key) === controller) commands.delete(key);
  изменитьРеакции(messageId, { вид: 'settled', emoji, until });
  if (refusal) await объяснитьОтказ('Реакции', refusal);
}

export function сброситьРеакции(): void {
  for (const controller of commands.values()) controller.abort();
  commands.clear();
}
