// Thread records and their unread counts and read times, and the pruning that keeps them bounded.
import { запрос } from '../../services/api/apiClient';
import { текстКодаОтказа } from '../../services/refusals/refusalTexts';
import { THREAD_LIMITS } from '../../shared/limits';
import { purgeDeniedChannelReads } from './deniedChannels';
import { advanceReadTime, forgetChannels, readThreadsWith, saveReadState } from '../chat';
import { gatewayConnection, sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { TAB_ID } from '../core/tabId';
import { app, inOneWrite, type AppState } from '../core/useApp';
import { setThreads } from './setThreads';
import { serviceToast } from '../view';
import type { ThreadRecord, ThreadsState } from './slice';
import { arrivalsAfter, forgetThreadBook, markGone, memberListsByUse, parentsByUse, threadsByUse, touchThread } from './threadBook';

export const RECORDS_MAX = 1000;
const PARENTS_MAX = 32;
const MEMBER_LISTS_MAX = 32;
export const PAGE_IDS_MAX = 500;
const UNREAD_MAX = 100;

export const threadArchived = (thread: ThreadRecord, now = Date.now()): boolean =>
  thread.archived === true || (typeof thread.archiveAt === 'string' && Date.parse(thread.archiveAt) <= now);

export const focused = (): boolean => typeof document === 'undefined' || document.hasFocus();
export const onScreen = (state: AppState, id: string): boolean => state.веткаСправа === id && state.читаетИсторию !== id && focused();

/** Unread messages of others since the thread's read time: from the bookkeeping, else from the record. */
function unreadOf(state: AppState, id: string, record: ThreadRecord | undefined): { count: number; mentioned: boolean } {
  if (!record?.joined || onScreen(state, id)) return { count: 0, mentioned: false };
  const readAt = state.lastRead[id];
  const later = arrivalsAfter(id, readAt);
  let count = later.length;
  const lastAt = record.lastMessageAt ? Date.parse(record.lastMessageAt) : NaN;
  if (count === 0 && lastAt > (readAt ? Date.parse(readAt) : -Infinity) && record.lastAuthorId !== me()?.steamId64) count = 1;
  return { count: Math.min(UNREAD_MAX, count), mentioned: later.some((entry) => entry.mention) };
}

const inMine = (record: ThreadRecord, unread: number): boolean => record.joined === true && (!threadArchived(record) || unread > 0);

/** Unread count, mention and place in `myThreads` of each id, recomputed. */
export function withUnread(state: AppState, ids: readonly string[]): Partial<ThreadsState> {
  const threadUnread = { ...state.threadUnread };
  const threadMentioned = { ...state.threadMentioned };
  const mine = new Set(state.myThreads);
  for (const id of ids) {
    const record = state.threads[id];
    const { count, mentioned } = unreadOf(state, id, record);
    if (count > 0) threadUnread[id] = count;
    else delete threadUnread[id];
    if (mentioned) threadMentioned[id] = true;
    else delete threadMentioned[id];
    if (record && inMine(record, count)) mine.add(id);
    else mine.delete(id);
  }
  return { threadUnread, threadMentioned, myThreads: [...mine] };
}

/** Stores thread records; `joined` left out keeps what is known locally. */
export function storeThreads(entries: readonly { thread: ThreadRecord; joined?: boolean }[]): void {
  if (entries.length === 0) return;
  for (const { thread } of entries) touchThread(thread.id);
  setThreads((state) => {
    const threads = { ...state.threads };
    for (const { thread, joined } of entries) threads[thread.id] = { ...threads[thread.id], ...thread, joined: joined ?? threads[thread.id]?.joined ?? false };
    const next = { ...state, threads };
    return { threads, ...withUnread(next, entries.map((entry) => entry.thread.id)) };
  });
  if (Object.keys(app().threads).length > RECORDS_MAX) pruneThreadCaches();
}

/** A deleted or revoked thread: the open panel says so and closes; nothing of it stays. */
export function removeThread(id: string): void {
  if (app().веткаСправа === id) {
    serviceToast(`thread-gone:${id}`, 'Ветка', текстКодаОтказа({ error: 'thread-not-found' }) ?? '', { тон: 'отказ', where: 'Ветка' });
  }
  markGone(id);
  purgeDeniedChannelReads([id]);
}

export function markThreadRead(id: string, at?: string): void {
  const state = app();
  const when = at ?? new Date().toISOString();
  const had = (state.threadUnread[id] ?? 0) > 0 || state.threadMentioned[id] === true;
  inOneWrite(() => {
    advanceReadTime(id, when);
    setThreads((current) => withUnread(current, [id]));
  });
  saveReadState();
  if (at !== undefined || !had) return;
  if (!sendFrame({ t: 'read', d: { channelId: id, tab: TAB_ID } }) && !gatewayConnection()) {
    void запрос('/api/me/read', { method: 'POST', body: JSON.stringify({ channelId: id, tab: TAB_ID }) });
  }
}
readThreadsWith(markThreadRead);

const newestExisting = (order: readonly string[], exists: (id: string) => boolean, max: number): Set<string> =>
  new Set(order.filter(exists).slice(0, max));

/** Drops what is least recently used beyond the bounds of threads, page lists and member lists. */
export function pruneThreadCaches(): void {
  const state = app();
  const exists = (id: string) => id in state.threads;
  const myThreads = state.myThreads.filter(exists).slice(-THREAD_LIMITS.myThreads);
  const keep = new Set(myThreads);
  const browsed = state.threadBrowser?.parentId;
  if (browsed) for (const page of Object.values(state.threadsByParent[browsed] ?? {})) for (const id of page?.ids.slice(0, PAGE_IDS_MAX) ?? []) keep.add(id);
  if (state.веткаСправа) keep.add(state.веткаСправа);
  for (const id of threadsByUse()) {
    if (keep.size >= RECORDS_MAX) break;
    if (exists(id)) keep.add(id);
  }
  const dropped = new Set(Object.keys(state.threads).filter((id) => !keep.has(id)));
  const memberLists = newestExisting(memberListsByUse(), (id) => id in state.threadMembers && !dropped.has(id), MEMBER_LISTS_MAX);
  const parents = newestExisting(parentsByUse(), (id) => id in state.threadsByParent, PARENTS_MAX);
  if (browsed) parents.add(browsed);
  forgetThreadBook(dropped);
  const kept = <T>(map: Record<string, T>, keepKey: (key: string) => boolean) => Object.fromEntries(Object.entries(map).filter(([key]) => keepKey(key)));
  const notDropped = (key: string) => !dropped.has(key);
  const mineKept = new Set(myThreads);
  inOneWrite(() => {
    forgetChannels(dropped);
    setThreads((current) => ({
      myThreads: current.myThreads.filter((id) => mineKept.has(id)),
      threads: kept(current.threads, notDropped),
      threadUnread: kept(current.threadUnread, notDropped),
      threadMentioned: kept(current.threadMentioned, notDropped),
      threadMembers: kept(current.threadMembers, (key) => memberLists.has(key)),
      threadsByParent: Object.fromEntries(
        Object.entries(current.threadsByParent)
          .filter(([parentId]) => parents.has(parentId))
          .map(([parentId, views]) => [parentId, Object.fromEntries(Object.entries(views).map(([view, page]) => [view, page && { ...page, ids: page.ids.filter(notDropped) }]))]),
      ),
    }));
  });
}
