// Pure operations on a channel feed: the insertion rule, page merging and the cap.
import { Feed, МЕСТНЫЙ_НОМЕР, compareIds } from './messageFeed';
import type { Message } from '../core/types';

export { МЕСТНЫЙ_НОМЕР, compareIds };

export const MAX_CHANNEL_MESSAGES = 500;

export const естьНаСервере = (message: { id: string }): boolean => !message.id.startsWith(МЕСТНЫЙ_НОМЕР);

// A time not written as the service writes it is parsed; the last reading is kept, since an append
// reads the newest row's time, which the append before it read as its message's.
let lastText = '';
let lastAt = 0;
function time(message: { createdAt: string }): number {
  if (message.createdAt !== lastText) {
    const at = Date.parse(message.createdAt);
    lastAt = Number.isFinite(at) ? at : 0;
    lastText = message.createdAt;
  }
  return lastAt;
}

// Times as the service writes them (`toISOString`: 24 characters, UTC) order as their texts do,
// which spares an append the date parser.
const ISO_TIME = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;
// An append compares the newest row's time, which the append before it checked as its message's.
let lastIso = '';
function isIsoTime(text: string): boolean {
  if (text === lastIso) return true;
  if (text.length !== 24 || !ISO_TIME.test(text)) return false;
  lastIso = text;
  return true;
}
function notLater(a: { createdAt: string }, b: { createdAt: string }): boolean {
  if (isIsoTime(a.createdAt) && isIsoTime(b.createdAt)) return a.createdAt <= b.createdAt;
  return time(a) <= time(b);
}

type FeedLike = Feed | readonly Message[];

/**
 * Inserts a confirmed message: walking back from the end over confirmed messages with a later time,
 * never over a pending row. An owner of the feed (see `Feed.pushOwned`) may let it grow in place.
 */
export function insertIntoFeed(source: FeedLike, message: Message, owned = false): Feed {
  const feed = Feed.from(source);
  // The common case: newer than every confirmed message, so it cannot be there yet and goes last.
  const newest = feed.lastConfirmed();
  if (!newest || (compareIds(message.id, newest.id) > 0 && notLater(newest, message))) return owned ? feed.pushOwned(message) : feed.push(message);
  const out = feed.without(message.id);
  const when = time(message);
  let fromEnd = 0;
  out.findLast((before) => {
    if (!естьНаСервере(before) || time(before) <= when) return true;
    fromEnd += 1;
    return false;
  });
  return out.insertFromEnd(fromEnd, message);
}

/** Replaces a pending row by its confirmed message in one step. */
export function confirmInFeed(feed: FeedLike, pendingId: string, message: Message): Feed {
  return insertIntoFeed(Feed.from(feed).without(pendingId), message);
}

/**
 * The feed after its latest page arrived: the page, then the old feed's pending rows and the
 * messages newer than the page's last one, then the restored outbox rows. Only the old feed's
 * newest chunks and those holding pending rows are read.
 */
export function mergeLatestPage(old: FeedLike, page: readonly Message[], restored: readonly Message[] = []): Feed {
  const ids = new Set(page.map((message) => message.id));
  const last = page[page.length - 1];
  const newer = (message: Message) =>
    !last || (compareIds(message.id, last.id) > 0 && notLater(last, message));
  const tail: Message[] = [];
  for (const { chunk, local } of Feed.from(old).chunksBackwards()) {
    // Ids ascend: a chunk whose newest confirmed id is not past the page's last holds no newer message.
    let newestHere: Message | undefined;
    for (let i = chunk.length - 1; i >= 0 && !newestHere; i -= 1) if (естьНаСервере(chunk[i])) newestHere = chunk[i];
    if (last && !local && (!newestHere || compareIds(newestHere.id, last.id) <= 0)) continue;
    for (let i = chunk.length - 1; i >= 0; i -= 1) {
      const message = chunk[i];
      if (!ids.has(message.id) && (!естьНаСервере(message) || newer(message))) tail.push(message);
    }
  }
  tail.reverse();
  const tailIds = new Set(tail.map((message) => message.id));
  return Feed.of([...page, ...tail, ...restored.filter((row) => !ids.has(row.id) && !tailIds.has(row.id))]);
}

/**
 * Prepends an older page; messages already present take the page's reaction snapshot. Ids ascend,
 * so only the feed's oldest chunks up to the page's newest id can hold them.
 */
export function mergeOlderPage(source: FeedLike, page: readonly Message[]): { feed: Feed; added: number } {
  const feed = Feed.from(source);
  const byId = new Map(page.map((message) => [message.id, message]));
  const pageNewest = page.reduce<string | null>((top, message) => (top === null || compareIds(message.id, top) > 0 ? message.id : top), null);
  const found = new Set<string>();
  let reach = 0;
  if (pageNewest !== null) {
    for (const message of feed) {
      if (естьНаСервере(message) && compareIds(message.id, pageNewest) > 0) break;
      reach += 1;
      if (byId.has(message.id)) found.add(message.id);
    }
  }
  const updated = feed.update((message) => {
    const from = found.has(message.id) ? byId.get(message.id) : undefined;
    return from ? { ...message, reactions: from.reactions, reactionRevision: from.reactionRevision } : message;
  }, reach);
  const fresh = page.filter((message) => !found.has(message.id)).sort((a, b) => compareIds(a.id, b.id));
  return { feed: updated.prepend(fresh), added: fresh.length };
}

/**
 * Merges a page into a feed by id, keeping confirmed messages in id order and pending rows last.
 * The feed's oldest chunks below the page's first id, without pending rows, are kept as they are.
 */
export function mergeByIds(source: FeedLike, page: readonly Message[]): Feed {
  const pageOldest = page.reduce<string | null>((low, message) => (low === null || compareIds(message.id, low) < 0 ? message.id : low), null);
  const { head, rest } = Feed.from(source).splitBefore((message) => pageOldest !== null && compareIds(message.id, pageOldest) < 0);
  const byId = new Map<string, Message>();
  for (const message of rest) if (естьНаСервере(message)) byId.set(message.id, message);
  for (const message of page) {
    const known = byId.get(message.id);
    byId.set(message.id, known ? { ...known, reactions: message.reactions, reactionRevision: message.reactionRevision } : message);
  }
  const confirmed = [...byId.values()].sort((a, b) => compareIds(a.id, b.id));
  return head.concat([...confirmed, ...rest.filter((message) => !естьНаСервере(message))]);
}

export function trimFeed(source: FeedLike, max = MAX_CHANNEL_MESSAGES): { feed: Feed; cut: boolean } {
  const feed = Feed.from(source);
  return feed.length > max ? { feed: feed.keepLast(max), cut: true } : { feed, cut: false };
}
