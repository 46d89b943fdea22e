// What the threads domain changes in the channels' rows: the thread cards on messages, a new
// thread's first message and the draft it could not send, and a thread's read time.
import type { Message } from '../core/types';
import { Feed } from './messageFeed';
import { setChat } from './setChat';

/** Messages that carry the thread's card take its new fields. */
export function updateThreadCards(threadId: string, fields: Record<string, unknown>): void {
  setChat((state) => {
    const messages = { ...state.messages };
    let changed = false;
    for (const [channelId, feed] of Object.entries(messages)) {
      if (!feed.some((message) => message.thread?.id === threadId)) continue;
      messages[channelId] = feed.update((message) => (message.thread?.id === threadId ? { ...message, thread: { ...message.thread!, ...fields } } : message));
      changed = true;
    }
    return changed ? { messages } : {};
  });
}

export const seedFeed = (channelId: string, message: Message): void => setChat((state) => ({ messages: { ...state.messages, [channelId]: Feed.of([message]) } }));

export const putDraft = (channelId: string, text: string): void => setChat((state) => ({ drafts: { ...state.drafts, [channelId]: text } }));

/** The read time moves to `at` unless a later one is known. */
export function advanceReadTime(channelId: string, at: string): void {
  setChat((state) => {
    const before = state.lastRead[channelId];
    return !before || Date.parse(at) > Date.parse(before) ? { lastRead: { ...state.lastRead, [channelId]: at } } : {};
  });
}

/** A deleted channel's feed goes. */
export function dropFeed(channelId: string): void {
  setChat((state) => {
    const messages = { ...state.messages };
    delete messages[channelId];
    return { messages };
  });
}

/** The feeds and guild entries of dropped channels go. */
export function forgetChannels(dropped: ReadonlySet<string>): void {
  setChat((state) => ({
    messages: Object.fromEntries(Object.entries(state.messages).filter(([key]) => !dropped.has(key))),
    channelGuild: Object.fromEntries(Object.entries(state.channelGuild).filter(([key]) => !dropped.has(key))),
  }));
}
