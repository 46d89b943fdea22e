// The thread panel beside the feed: closing it stops watching the thread.
import { sendFrame } from '../core/connection';
import { app, setApp } from '../core/useApp';

export function closeThread(): void {
  const id = app().веткаСправа;
  if (id) sendFrame({ t: 'thread:unwatch', d: { id } });
  setApp({ веткаСправа: null, threadParentId: null });
}
