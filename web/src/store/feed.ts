// Pure operations on a channel feed: the insertion rule, page merging and the cap.
import type { Message } from './types';

export const МЕСТНЫЙ_НОМЕР = 'pending-';
export const MAX_CHANNEL_MESSAGES = 500;

export const естьНаСервере = (message: { id: string }): boolean => !message.id.startsWith(МЕСТНЫЙ_НОМЕР);

function time(message: { createdAt: string }): number {
  const at = Date.parse(message.createdAt);
  return Number.isFinite(at) ? at : 0;
}

/** Ids are time-ordered text: compare by length, then as text. */
export function сравнитьНомера(a: string, b: string): number {
  if (a.length !== b.length) return a.length - b.length;
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Inserts a confirmed message: walking back from the end over confirmed messages with a later time,
 * never over a pending row.
 */
export function вставитьВЛенту(feed: readonly Message[], message: Message): Message[] {
  // The common case: newer than every confirmed message, so it cannot be there yet and goes last.
  let lastConfirmed = feed.length - 1;
  while (lastConfirmed >= 0 && !естьНаСервере(feed[lastConfirmed])) lastConfirmed -= 1;
  const newest = lastConfirmed < 0 ? null : feed[lastConfirmed];
  if (!newest || (сравнитьНомера(message.id, newest.id) > 0 && time(message) >= time(newest))) return [...feed, message];
  const out = feed.filter((item) => item.id !== message.id);
  let at = out.length;
  const when = time(message);
  while (at > 0) {
    const before = out[at - 1];
    if (!естьНаСервере(before) || time(before) <= when) break;
    at -= 1;
  }
  out.splice(at, 0, message);
  return out;
}

/** Replaces a pending row by its confirmed message in one step. */
export function подтвердитьВЛенте(feed: readonly Message[], pendingId: string, message: Message): Message[] {
  return вставитьВЛенту(
    feed.filter((item) => item.id !== pendingId),
    message,
  );
}

/**
 * The feed after its latest page arrived: the page, then the old feed's pending rows and the
 * messages newer than the page's last one, then the restored outbox rows.
 */
export function слитьПоследнюю(old: readonly Message[], page: readonly Message[], restored: readonly Message[] = []): Message[] {
  const ids = new Set(page.map((message) => message.id));
  const last = page[page.length - 1];
  const newer = (message: Message) =>
    !last || (сравнитьНомера(message.id, last.id) > 0 && time(message) >= time(last));
  const tail = old.filter((message) => !ids.has(message.id) && (!естьНаСервере(message) || newer(message)));
  const tailIds = new Set(tail.map((message) => message.id));
  return [...page, ...tail, ...restored.filter((row) => !ids.has(row.id) && !tailIds.has(row.id))];
}

/** Prepends an older page; messages already present take the page's reaction snapshot. */
export function слитьСтарую(feed: readonly Message[], page: readonly Message[]): { feed: Message[]; added: number } {
  const known = new Map(feed.map((message, index) => [message.id, index]));
  const fresh: Message[] = [];
  const out = [...feed];
  for (const message of page) {
    const at = known.get(message.id);
    if (at === undefined) fresh.push(message);
    else out[at] = { ...out[at], reactions: message.reactions, reactionRevision: message.reactionRevision };
  }
  fresh.sort((a, b) => сравнитьНомера(a.id, b.id));
  return { feed: [...fresh, ...out], added: fresh.length };
}

/** Merges a page into a feed by id, keeping confirmed messages in id order and pending rows last. */
export function слитьПоНомерам(feed: readonly Message[], page: readonly Message[]): Message[] {
  const byId = new Map<string, Message>();
  for (const message of feed) if (естьНаСервере(message)) byId.set(message.id, message);
  for (const message of page) {
    const known = byId.get(message.id);
    byId.set(message.id, known ? { ...known, reactions: message.reactions, reactionRevision: message.reactionRevision } : message);
  }
  const confirmed = [...byId.values()].sort((a, b) => сравнитьНомера(a.id, b.id));
  return [...confirmed, ...feed.filter((message) => !естьНаСервере(message))];
}

export function обрезать(feed: Message[], max = MAX_CHANNEL_MESSAGES): { feed: Message[]; cut: boolean } {
  return feed.length > max ? { feed: feed.slice(feed.length - max), cut: true } : { feed, cut: false };
}
