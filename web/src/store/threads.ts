// Threads beside the channel feeds: their records, membership, unread counts and the frames that
// change them.
import type { GatewayFrame } from '../gateway/frame';
import { проверитьБезопасно } from '../shared/wireValidation';
import { текстКодаОтказа } from '../refusals/refusalTexts';
import { me, sendFrame } from './link';
import { служебныйТост } from './toasts';
import type { Message } from './types';
import { app, setApp, type AppState, type ThreadRecord } from './useApp';

const UNREAD_MAX = 100;
const seenMessages = new Set<string>();

function forget(state: AppState, id: string): Partial<AppState> {
  const threads = { ...state.threads };
  const parentId = threads[id]?.parentId;
  delete threads[id];
  const messages = { ...state.messages };
  delete messages[id];
  const threadUnread = { ...state.threadUnread };
  delete threadUnread[id];
  const threadMentioned = { ...state.threadMentioned };
  delete threadMentioned[id];
  const channelGuild = { ...state.channelGuild };
  delete channelGuild[id];
  if (parentId && messages[parentId]) {
    messages[parentId] = messages[parentId].map((message) => (message.thread?.id === id ? { ...message, thread: undefined } : message));
  }
  return {
    threads,
    messages,
    threadUnread,
    threadMentioned,
    channelGuild,
    myThreads: state.myThreads.filter((thread) => thread !== id),
    ...(state.веткаСправа === id ? { веткаСправа: null, threadParentId: null } : {}),
  };
}

function gone(id: string): void {
  if (app().веткаСправа === id) {
    служебныйТост(`thread-gone:${id}`, 'Ветка', текстКодаОтказа({ error: 'thread-not-found' }) ?? 'Ветка удалена.', { тон: 'отказ', where: 'Ветка' });
  }
  setApp((state) => forget(state, id));
}

export function onThreadFrame(frame: GatewayFrame): void {
  const checked = проверитьБезопасно('threadServerFrameSchema', frame);
  if (!checked.success) return;
  const { t, d } = checked.data as { t: string; d: Record<string, unknown> };
  switch (t) {
    case 'thread:create':
    case 'thread:update': {
      const thread = d.thread as ThreadRecord;
      setApp((state) => ({ threads: { ...state.threads, [thread.id]: { ...state.threads[thread.id], ...thread } } }));
      return;
    }
    case 'thread:delete':
    case 'thread:access-revoked':
      gone(d.id as string);
      return;
    case 'thread:activity': {
      const id = d.id as string;
      setApp((state) => {
        if (state.threads[id]) return { threads: { ...state.threads, [id]: { ...state.threads[id], ...d } } };
        const messages = { ...state.messages };
        for (const [channelId, feed] of Object.entries(messages)) {
          if (feed.some((message) => message.thread?.id === id)) {
            messages[channelId] = feed.map((message) => (message.thread?.id === id ? { ...message, thread: { ...message.thread!, ...d } } : message));
          }
        }
        return { messages };
      });
      return;
    }
    case 'thread:members': {
      const id = d.id as string;
      const user = me()?.steamId64;
      const joined = user !== undefined && (d.added as string[]).includes(user);
      const left = user !== undefined && (d.removed as string[]).includes(user);
      setApp((state) => {
        const record = state.threads[id];
        const next: Partial<AppState> = {};
        if (record) next.threads = { ...state.threads, [id]: { ...record, memberCount: d.memberCount as number, ...(joined ? { joined: true } : left ? { joined: false } : {}) } };
        if (joined && !state.myThreads.includes(id)) next.myThreads = [...state.myThreads, id];
        if (left) {
          next.myThreads = state.myThreads.filter((thread) => thread !== id);
          const threadUnread = { ...state.threadUnread };
          delete threadUnread[id];
          next.threadUnread = threadUnread;
        }
        return next;
      });
      if (left && app().threads[id]?.kind === 'private') gone(id);
      return;
    }
  }
}

export function onThreadMessage(message: Message): void {
  if (seenMessages.has(message.id)) return;
  seenMessages.add(message.id);
  if (seenMessages.size > 4096) seenMessages.delete(seenMessages.values().next().value as string);
  const id = message.channelId;
  const user = me()?.steamId64;
  setApp((state) => {
    const record = state.threads[id];
    const next: Partial<AppState> = {};
    if (record) {
      next.threads = {
        ...state.threads,
        [id]: {
          ...record,
          lastMessageId: message.id,
          lastAuthorId: message.authorId,
          lastAuthorName: message.authorName,
          lastMessageAt: message.createdAt,
          messageCount: (record.messageCount ?? 0) + 1,
        },
      };
    }
    if (record?.joined && message.authorId !== user && state.веткаСправа !== id) {
      next.threadUnread = { ...state.threadUnread, [id]: Math.min(UNREAD_MAX, (state.threadUnread[id] ?? 0) + 1) };
      if (user && (message.mentions ?? []).includes(user)) next.threadMentioned = { ...state.threadMentioned, [id]: true };
    }
    return next;
  });
}

export function openThread(id: string, parentId?: string): void {
  const state = app();
  if (state.веткаСправа && state.веткаСправа !== id) sendFrame({ t: 'thread:unwatch', d: { id: state.веткаСправа } });
  setApp({ веткаСправа: id, threadParentId: parentId ?? state.threads[id]?.parentId ?? state.currentChannelId });
  sendFrame({ t: 'thread:watch', d: { id } });
}

export function closeThread(): void {
  const id = app().веткаСправа;
  if (id) sendFrame({ t: 'thread:unwatch', d: { id } });
  setApp({ веткаСправа: null, threadParentId: null });
}

export function reconnectThreads(): void {
  const id = app().веткаСправа;
  if (id) sendFrame({ t: 'thread:watch', d: { id } });
}

export function resetThreads(): void {
  seenMessages.clear();
}
