// Forgetting channels the user may no longer read, together with their threads: nothing of them
// stays in the feeds, read state, composer or thread lists.
import { forgetChannelFeeds, saveReadState, markWatchedGone, purgeChannels, withoutKeys } from '../chat';
import { writeLocal } from '../core/localWrites';
import { invalidateThreadAccess } from './threadAccess';
import { forgetThreadBook } from './threadBook';
import { closeThread } from './threadPanel';
import { app, inOneWrite, type AppState } from '../core/useApp';
import { setThreads } from './setThreads';
import type { ThreadsState } from './slice';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const THREAD_MAPS = ['threads', 'threadMembers', 'threadUnread', 'threadMentioned', 'threadsByParent'] as const satisfies readonly (keyof ThreadsState)[];

function purged(state: AppState, gone: ReadonlySet<string>): Partial<ThreadsState> {
  const next: Record<string, unknown> = {};
  for (const key of THREAD_MAPS) next[key] = withoutKeys(state[key] as Record<string, unknown>, gone);
  const pages = next.threadsByParent as AppState['threadsByParent'];
  for (const [parentId, views] of Object.entries(pages)) {
    const kept = Object.fromEntries(Object.entries(views).map(([view, page]) => [view, page && { ...page, ids: page.ids.filter((id) => !gone.has(id)) }]));
    pages[parentId] = kept;
  }
  return {
    ...(next as Partial<ThreadsState>),
    myThreads: state.myThreads.filter((id) => !gone.has(id)),
    threadBrowser: state.threadBrowser && gone.has(state.threadBrowser.parentId) ? null : state.threadBrowser,
    threadCreate: state.threadCreate && gone.has(state.threadCreate.parentId) ? null : state.threadCreate,
  };
}

export function purgeDeniedChannelReads(channelIds: readonly string[]): void {
  const state = app();
  const gone = new Set(channelIds);
  for (const thread of Object.values(state.threads)) if (gone.has(thread.parentId)) gone.add(thread.id);
  if (gone.size === 0) return;
  invalidateThreadAccess([...gone]);
  forgetThreadBook(gone);
  if (state.веткаСправа && gone.has(state.веткаСправа)) closeThread();
  for (const id of gone) forgetChannelFeeds(id);
  markWatchedGone((message) => gone.has(message.channelId));
  const before = app();
  inOneWrite(() => {
    purgeChannels(gone);
    setThreads((current) => purged(current, gone));
  });
  const after = app();
  if (after.unread !== before.unread || after.mentioned !== before.mentioned) saveReadState();
  if (after.mutes !== before.mutes) writeLocal(STORAGE_KEYS.mutes, after.mutes);
  if (after.drafts !== before.drafts) writeLocal(STORAGE_KEYS.drafts, after.drafts);
}
