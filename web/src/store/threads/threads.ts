// Threads beside the channel feeds: their records, the side panel, membership, unread counts and
// the frames that change them.
import { запрос } from '../../api/apiClient';
import type { GatewayFrame } from '../../gateway/frame';
import { threadSchema } from '../../shared/wire/chat';
import { проверитьБезопасно } from '../../shared/wireValidation';
import { текстКодаОтказа } from '../../refusals/refusalTexts';
import { purgeDeniedChannelReads } from '../chat/deniedChannels';
import { saveReadState, TAB_ID, отметитьПрочитанноеПозже, подтянутьЛенту, уровеньУведомлений } from '../chat/history';
import { gatewayConnection, sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { isBlocked, isIgnored } from '../people/social';
import { bumpParentRevisions, parentReadable, resetThreadAccess, threadRequest } from './threadAccess';
import { arrivalsAfter, firstSight, forgetGone, isGone, markGone, noteArrival, noteMembershipChange, resetThreadBook, touchThread } from './threadBook';
import { loadMyThreads, pruneThreadCaches, reloadMyThreads, resetMyThreads, RECORDS_MAX } from './threadLists';
import { refuseThread, threadUnreadableText } from './threadRefusal';
import { служебныйТост } from '../view/toasts';
import type { Message } from '../core/types';
import { app, setApp, type AppState } from '../core/useApp';
import type { ThreadRecord } from './slice';
import { onFrameFamily } from '../core/frames';

const UNREAD_MAX = 100;
const activityListeners = new Set<(message: Message) => void>();

export const threadArchived = (thread: ThreadRecord, now = Date.now()): boolean =>
  thread.archived === true || (typeof thread.archiveAt === 'string' && Date.parse(thread.archiveAt) <= now);

const focused = (): boolean => typeof document === 'undefined' || document.hasFocus();
const onScreen = (state: AppState, id: string): boolean => state.веткаСправа === id && state.читаетИсторию !== id && focused();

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
function withUnread(state: AppState, ids: readonly string[]): Partial<AppState> {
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
  setApp((state) => {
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
    служебныйТост(`thread-gone:${id}`, 'Ветка', текстКодаОтказа({ error: 'thread-not-found' }) ?? '', { тон: 'отказ', where: 'Ветка' });
  }
  markGone(id);
  purgeDeniedChannelReads([id]);
}

function mergeActivity(id: string, fields: Record<string, unknown>): void {
  setApp((state) => {
    if (state.threads[id]) return { threads: { ...state.threads, [id]: { ...state.threads[id], ...fields } } };
    const messages = { ...state.messages };
    let changed = false;
    for (const [channelId, feed] of Object.entries(messages)) {
      if (!feed.some((message) => message.thread?.id === id)) continue;
      messages[channelId] = feed.update((message) => (message.thread?.id === id ? { ...message, thread: { ...message.thread!, ...fields } } : message));
      changed = true;
    }
    return changed ? { messages } : {};
  });
}

/** A membership change of a thread, from the gateway or from the user's own request. */
export function applyThreadMembers(id: string, added: readonly string[], removed: readonly string[], memberCount: number): void {
  const user = me()?.steamId64;
  const joined = user !== undefined && added.includes(user);
  const left = user !== undefined && removed.includes(user);
  if (joined || left) noteMembershipChange(id);
  const known = app().threads[id];
  setApp((state) => {
    const next: Partial<AppState> = {};
    const record = state.threads[id];
    const threads = record ? { ...state.threads, [id]: { ...record, memberCount, ...(joined ? { joined: true } : left ? { joined: false } : {}) } } : state.threads;
    next.threads = threads;
    const list = state.threadMembers[id];
    if (list) {
      const members = list.members.filter((member) => !removed.includes(member.userId));
      for (const userId of added) {
        if (!members.some((member) => member.userId === userId)) members.push({ threadId: id, userId, joinedAt: new Date().toISOString(), addedBy: null });
      }
      next.threadMembers = { ...state.threadMembers, [id]: { ...list, members } };
    }
    if (joined || left) Object.assign(next, withUnread({ ...state, threads }, [id]));
    return next;
  });
  if (joined && !known) void loadMyThreads();
  if (!left || !known) return;
  if (known.kind === 'private' || (app().веткаСправа === id && !parentReadable(known.parentId))) removeThread(id);
}

export function onThreadFrame(frame: GatewayFrame): void {
  const checked = проверитьБезопасно('threadServerFrameSchema', frame);
  if (!checked.success) return;
  const { t, d } = checked.data as { t: string; d: Record<string, unknown> };
  switch (t) {
    case 'thread:sync':
    case 'thread:reconcile':
      reloadMyThreads();
      return;
    case 'thread:create':
    case 'thread:update': {
      const thread = d.thread as ThreadRecord;
      if (t === 'thread:create') forgetGone(thread.id);
      else if (isGone(thread.id)) return;
      if (parentReadable(thread.parentId)) storeThreads([{ thread }]);
      return;
    }
    case 'thread:delete':
    case 'thread:access-revoked':
      removeThread(d.id as string);
      return;
    case 'thread:activity': {
      const { id, ...fields } = d;
      mergeActivity(id as string, fields);
      return;
    }
    case 'thread:members':
      applyThreadMembers(d.id as string, d.added as string[], d.removed as string[], d.memberCount as number);
      return;
  }
}

function mentionsUser(message: Message, user: string, state: AppState): boolean {
  const mentions = message.mentions ?? [];
  if (mentions.includes(user)) return true;
  if (isIgnored(message.authorId)) return false;
  return mentions.includes('everyone') || mentions.some((id) => state.myRoleIds.has(id));
}

/** Listeners hear of messages by other people in any thread. */
export function watchThreadActivity(listener: (message: Message) => void): () => void {
  activityListeners.add(listener);
  return () => activityListeners.delete(listener);
}

/** A `msg:new` of a thread. */
export function onThreadMessage(message: Message): void {
  if (!firstSight(message.id)) return;
  const id = message.channelId;
  const user = me()?.steamId64;
  const other = message.authorId !== user;
  if (other && !isBlocked(message.authorId) && !isIgnored(message.authorId)) for (const listener of [...activityListeners]) listener(message);
  const state = app();
  const record = state.threads[id];
  if (!record) return;
  const readAt = state.lastRead[id];
  const fresh = other && record.joined === true && (!readAt || Date.parse(message.createdAt) > Date.parse(readAt));
  const seenNow = fresh && onScreen(state, id);
  if (fresh && !seenNow) {
    const quiet = уровеньУведомлений(state, id, record.guildId) === 'none';
    noteArrival(id, message.createdAt, !quiet && user !== undefined && mentionsUser(message, user, state));
  }
  const newer = !record.lastMessageAt || Date.parse(message.createdAt) >= Date.parse(record.lastMessageAt);
  if (newer) touchThread(id);
  setApp((current) => {
    const known = current.threads[id];
    if (!known) return {};
    const threads = newer
      ? {
          ...current.threads,
          [id]: {
            ...known,
            lastMessageId: message.id,
            lastAuthorId: message.authorId,
            lastAuthorName: message.authorName,
            lastMessageAt: message.createdAt,
            messageCount: (known.messageCount ?? 0) + 1,
          },
        }
      : current.threads;
    return { threads, ...(fresh && !seenNow ? withUnread({ ...current, threads }, [id]) : {}) };
  });
  if (seenNow) {
    markThreadRead(id);
    отметитьПрочитанноеПозже(id, message.createdAt);
  }
}

/**
 * Advances the thread's read time to `at` (a read reported from elsewhere) or now (read here, which
 * also sends the read mark when something was unread).
 */
export function markThreadRead(id: string, at?: string): void {
  const state = app();
  const when = at ?? new Date().toISOString();
  const before = state.lastRead[id];
  const had = (state.threadUnread[id] ?? 0) > 0 || state.threadMentioned[id] === true;
  setApp((current) => {
    const lastRead = !before || Date.parse(when) > Date.parse(before) ? { ...current.lastRead, [id]: when } : current.lastRead;
    return { lastRead, ...withUnread({ ...current, lastRead }, [id]) };
  });
  saveReadState();
  if (at !== undefined || !had) return;
  if (!sendFrame({ t: 'read', d: { channelId: id, tab: TAB_ID } }) && !gatewayConnection()) {
    void запрос('/api/me/read', { method: 'POST', body: JSON.stringify({ channelId: id, tab: TAB_ID }) });
  }
}

async function lookUp(id: string, parentId: string): Promise<boolean> {
  const answer = await threadRequest(`lookup:${id}`, { parentId, threadId: id }, `/api/threads/${encodeURIComponent(id)}`);
  if (!answer) return false;
  if (!answer.outcome.ok) {
    if (answer.outcome.status === 404) removeThread(id);
    else refuseThread(answer.outcome);
    return false;
  }
  const body = answer.body as { thread?: unknown; joined?: unknown } | null;
  if (body?.thread === undefined || body.thread === null) {
    removeThread(id);
    return false;
  }
  const parsed = threadSchema.safeParse(body.thread);
  if (!parsed.success) {
    setApp({ threadError: threadUnreadableText() });
    return false;
  }
  if (parsed.data.parentId !== parentId) {
    removeThread(id);
    return false;
  }
  storeThreads([{ thread: parsed.data, joined: body.joined === true }]);
  return true;
}

/** Opens a thread in the side panel; an unknown one (or any, with `force`) is looked up first. */
export async function openThread(id: string, parentId?: string, force = false): Promise<void> {
  const state = app();
  const parent = parentId ?? state.threads[id]?.parentId ?? state.currentChannelId;
  if (!parent || !parentReadable(parent)) return;
  if (state.веткаСправа !== id) {
    if (state.веткаСправа) sendFrame({ t: 'thread:unwatch', d: { id: state.веткаСправа } });
    setApp({ веткаСправа: id, threadParentId: parent });
    sendFrame({ t: 'thread:watch', d: { id } });
  }
  touchThread(id);
  if ((force || !app().threads[id]) && !(await lookUp(id, parent))) return;
  if (app().веткаСправа !== id) return;
  await подтянутьЛенту(id);
  if (app().веткаСправа === id && focused()) markThreadRead(id);
}

export function closeThread(): void {
  const id = app().веткаСправа;
  if (id) sendFrame({ t: 'thread:unwatch', d: { id } });
  setApp({ веткаСправа: null, threadParentId: null });
}

/** The gateway is up: watch the open thread again, refresh it and my threads. */
export function reconnectThreads(): void {
  const { веткаСправа: id, threadParentId } = app();
  if (id) {
    sendFrame({ t: 'thread:watch', d: { id } });
    void openThread(id, threadParentId ?? undefined, true);
  }
  void loadMyThreads();
}

/** Permissions of these parent channels changed: answers asked for before no longer apply. */
export function invalidateThreadPermissions(parentIds: readonly string[]): void {
  bumpParentRevisions(parentIds);
}

export function resetThreads(): void {
  resetThreadAccess();
  resetThreadBook();
  resetMyThreads();
}

onFrameFamily('thread:', (frame) => onThreadFrame(frame));
