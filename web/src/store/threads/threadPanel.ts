// The thread views beside the feed: the open thread (closing it stops watching it), the new-thread
// form and the channel's thread browser.
import { sendFrame } from '../core/connection';
import { app, setApp } from '../core/useApp';

export function closeThread(): void {
  const id = app().веткаСправа;
  if (id) sendFrame({ t: 'thread:unwatch', d: { id } });
  setApp({ веткаСправа: null, threadParentId: null });
}

/** The new-thread form for the channel, from one of its messages when `messageId` is given. */
export const openThreadCreate = (parentId: string, messageId?: string): void => setApp({ threadCreate: messageId ? { parentId, messageId } : { parentId }, threadError: null, threadBrowser: null });
export const closeThreadCreate = (): void => setApp({ threadCreate: null });

export const openThreadBrowser = (parentId: string, anchor?: { x: number; y: number }): void => setApp({ threadBrowser: { parentId, anchor } });
export const closeThreadBrowser = (): void => setApp({ threadBrowser: null });
