// Forgetting channels the user may no longer read, together with their threads: nothing of them
// stays in the feeds, read state, composer or thread lists.
import { forgetChannelFeeds, saveReadState, markWatchedGone } from '../chat';
import { writeLocal } from '../core/localWrites';
import { invalidateThreadAccess } from './threadAccess';
import { forgetThreadBook } from './threadBook';
import { closeThread } from './threadPanel';
import { app, setApp, type AppState } from '../core/useApp';

const CHANNEL_MAPS = [
  'messages',
  'channelGuild',
  'mutes',
  'muteLevels',
  'pins',
  'typing',
  'ephemeral',
  'лентаВПути',
  'обрезкиЛенты',
  'оторвано',
  'unread',
  'mentioned',
  'drafts',
  'staged',
  'threads',
  'threadMembers',
  'threadUnread',
  'threadMentioned',
  'threadsByParent',
] as const satisfies readonly (keyof AppState)[];

function without<T>(map: Record<string, T>, gone: ReadonlySet<string>): Record<string, T> {
  return Object.keys(map).some((key) => gone.has(key)) ? Object.fromEntries(Object.entries(map).filter(([key]) => !gone.has(key))) : map;
}

function purged(state: AppState, gone: ReadonlySet<string>): Partial<AppState> {
  const next: Record<string, unknown> = {};
  for (const key of CHANNEL_MAPS) next[key] = without(state[key] as Record<string, unknown>, gone);
  const messages = next.messages as AppState['messages'];
  for (const [channelId, feed] of Object.entries(messages)) {
    if (feed.some((message) => message.thread && gone.has(message.thread.id))) {
      messages[channelId] = feed.update((message) => (message.thread && gone.has(message.thread.id) ? { ...message, thread: undefined } : message));
    }
  }
  const pages = next.threadsByParent as AppState['threadsByParent'];
  for (const [parentId, views] of Object.entries(pages)) {
    const kept = Object.fromEntries(Object.entries(views).map(([view, page]) => [view, page && { ...page, ids: page.ids.filter((id) => !gone.has(id)) }]));
    pages[parentId] = kept;
  }
  const историяНеПришла = new Map([...state.историяНеПришла].filter(([channelId]) => !gone.has(channelId)));
  return {
    ...(next as Partial<AppState>),
    историяНеПришла,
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
  setApp((current) => purged(current, gone));
  const after = app();
  if (after.unread !== before.unread || after.mentioned !== before.mentioned) saveReadState();
  if (after.mutes !== before.mutes) writeLocal('quoval_mutes', after.mutes);
  if (after.drafts !== before.drafts) writeLocal('quoval_drafts', after.drafts);
}
