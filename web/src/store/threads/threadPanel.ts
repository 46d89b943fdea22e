// The thread views beside the feed: the open thread (closing it stops watching it), the new-thread
// form and the channel's thread browser.
import { sendFrame } from '../core/connection';
import { app } from '../core/useApp';
import { setThreads } from './setThreads';

export function closeThread(): void {
  const id = app().веткаСправа;
  if (id) sendFrame({ t: 'thread:unwatch', d: { id } });
  setThreads({ веткаСправа: null, threadParentId: null });
}

/** The new-thread form for the channel, from one of its messages when `messageId` is given. */
export const openThreadCreate = (parentId: string, messageId?: string): void => setThreads({ threadCreate: messageId ? { parentId, messageId } : { parentId }, threadError: null, threadBrowser: null });
export const closeThreadCreate = (): void => setThreads({ threadCreate: null });

export const openThreadBrowser = (parentId: string, anchor?: { x: number; y: number }): void => setThreads({ threadBrowser: { parentId, anchor } });
export const closeThreadBrowser = (): void => setThreads({ threadBrowser: null });
