// Threads beside the channel feeds: opening one, membership, activity, and the frames that change them.
import type { GatewayFrame } from '../../services/gateway/frame';
import { threadSchema } from '../../shared/wire/chat';
import { checkSafely } from '../../shared/wireValidation';
import { passThreadMessagesTo, passThreadRefusalsTo, подтянутьЛенту, markReadSoon, notificationLevel, updateThreadCards } from '../chat';
import { sendFrame } from '../core/connection';
import { me } from '../core/currentUser';
import { isBlocked, isIgnored } from '../people';
import { bumpParentRevisions, parentReadable, resetThreadAccess, threadRequest } from './threadAccess';
import { firstSight, forgetGone, isGone, noteArrival, noteMembershipChange, resetThreadBook, touchThread } from './threadBook';
import { loadMyThreads, reloadMyThreads, resetMyThreads } from './threadLists';
import { focused, markThreadRead, onScreen, removeThread, storeThreads, withUnread } from './threadRecords';
import { refuseThread, threadUnreadableText } from './threadRefusal';
import type { Message } from '../core/types';
import { app, type AppState } from '../core/useApp';
import { setThreads } from './setThreads';
import type { ThreadRecord, ThreadsState } from './slice';
import { onFrameFamily } from '../core/frames';
import { FRAME_FAMILY_SCHEMAS } from '../../shared/wire/frameSchemas';

const activityListeners = new Set<(message: Message) => void>();

function mergeActivity(id: string, fields: Record<string, unknown>): void {
  if (!app().threads[id]) return updateThreadCards(id, fields);
  setThreads((state) => ({ threads: { ...state.threads, [id]: { ...state.threads[id], ...fields } } }));
}

/** A membership change of a thread, from the gateway or from the user's own request. */
export function applyThreadMembers(id: string, added: readonly string[], removed: readonly string[], memberCount: number): void {
  const user = me()?.steamId64;
  const joined = user !== undefined && added.includes(user);
  const left = user !== undefined && removed.includes(user);
  if (joined || left) noteMembershipChange(id);
  const known = app().threads[id];
  setThreads((state) => {
    const next: Partial<ThreadsState> = {};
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
  const checked = checkSafely('threadServerFrameSchema', frame);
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
    const quiet = notificationLevel(state, id, record.guildId) === 'none';
    noteArrival(id, message.createdAt, !quiet && user !== undefined && mentionsUser(message, user, state));
  }
  const newer = !record.lastMessageAt || Date.parse(message.createdAt) >= Date.parse(record.lastMessageAt);
  if (newer) touchThread(id);
  setThreads((current) => {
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
    markReadSoon(id, message.createdAt);
  }
}

/**
 * Advances the thread's read time to `at` (a read reported from elsewhere) or now (read here, which
 * also sends the read mark when something was unread).
 */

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
    setThreads({ threadError: threadUnreadableText() });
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
    setThreads({ веткаСправа: id, threadParentId: parent });
    sendFrame({ t: 'thread:watch', d: { id } });
  }
  touchThread(id);
  if ((force || !app().threads[id]) && !(await lookUp(id, parent))) return;
  if (app().веткаСправа !== id) return;
  await подтянутьЛенту(id);
  if (app().веткаСправа === id && focused()) markThreadRead(id);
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

export function resetThreadCaches(): void {
  resetThreadAccess();
  resetThreadBook();
  resetMyThreads();
}

/** The thread frames, and the thread messages and refusals the chat's frames pass on. */
export function installThreadFrames(): void {
  onFrameFamily('thread:', FRAME_FAMILY_SCHEMAS['thread:'], (frame) => onThreadFrame(frame));
  passThreadMessagesTo(onThreadMessage);
  passThreadRefusalsTo((text) => setThreads({ threadError: text }));
}
