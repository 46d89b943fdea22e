// Reactions of a message: the server's view by revision with the user's own pending changes laid over
// it, kept the same in every copy of the message (feeds, the side cache, watched messages).
import { compareReactionRevision, reactionRevision } from '../../shared/messages';
import { reactionSummarySchema } from '../../shared/wire/chat';
import type { Message } from '../core/types';
import { peekApp, writableCopy } from '../core/useApp';
import { setChat } from './setChat';
import { asideOf, changeAside } from './history';
import { updateWatched, watchedCopy } from './watchedMessages';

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

function hasEntry(map: EmojiMap): boolean {
  for (const id in map) if (Object.hasOwn(map, id)) return true;
  return false;
}

/** Custom emoji entries limited to the ids the text or the reactions still name. */
function emojiMapFor(message: Message, reactions: Message['reactions'], ...maps: (EmojiMap | null | undefined)[]): EmojiMap | undefined {
  // Most messages name no custom emoji: nothing to limit, so the text is not searched.
  if (!maps.some((map) => map && hasEntry(map))) return undefined;
  const text = `${message.content} ${reactions.map((reaction) => reaction.emoji).join(' ')}`;
  const named = new Set(Array.from(text.matchAll(CUSTOM_EMOJI), (match) => match[1]));
  const merged: EmojiMap = {};
  for (const map of maps) for (const [id, entry] of Object.entries(map ?? {})) if (named.has(id)) merged[id] = entry;
  return Object.keys(merged).length > 0 ? merged : undefined;
}

/** The reaction state rule: one change applied to one message record. */
export function applyReactionChange(message: Message, change: ReactionChange): Message {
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
export function withReactionsOf(copy: Message, from: Message): Message {
  const out = { ...copy } as Record<string, unknown>;
  for (const key of REACTION_FIELDS) {
    if (from[key] === undefined) delete out[key];
    else out[key] = from[key];
  }
  return out as unknown as Message;
}

function copiesOf(messageId: string): Message[] {
  const copies: Message[] = [];
  const feeds = peekApp().messages;
  for (const channelId in feeds) {
    const found = feeds[channelId].get(messageId);
    if (found) copies.push(found);
  }
  const channelId = copies[0]?.channelId ?? watchedCopy(messageId)?.channelId;
  const aside = channelId ? asideOf(channelId).find((message) => message.id === messageId) : undefined;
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
export function changeReactions(messageId: string, change: ReactionChange): void {
  const source = newestCopy(messageId);
  if (!source) return;
  const next = applyReactionChange(source, change);
  if (next === source && change.вид !== 'retain') return;
  const sync = (message: Message) => (message.id === messageId ? withReactionsOf(message, next) : message);
  setChat((state) => {
    let changed = false;
    const messages = writableCopy(state.messages);
    for (const channelId in state.messages) {
      const feed = state.messages[channelId];
      const next = feed.replace(messageId, sync);
      if (next === feed) continue;
      messages[channelId] = next;
      changed = true;
    }
    return changed ? { messages } : {};
  });
  changeAside(source.channelId, (list) => (list.some((message) => message.id === messageId) ? list.map(sync) : list));
  updateWatched(messageId, sync);
}
