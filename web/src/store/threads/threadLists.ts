// Lists of threads: the user's own threads with the reconcile of the ones the list left out, the
// active and archived threads of a channel.
import { THREAD_LIMITS } from '../../shared/limits';
import { threadSchema } from '../../shared/wire/chat';
import { captureSessionOwner } from '../../services/session/useSession';
import { parentReadable, threadRequest, threadRequestRunning, threadRequestsFull } from './threadAccess';
import { isGone, membershipMark, touchParent } from './threadBook';
import { refuseThread, threadRefusalText, threadUnreadableText } from './threadRefusal';
import { PAGE_IDS_MAX, pruneThreadCaches, removeThread, storeThreads, threadArchived } from './threadRecords';
import { app, type AppState } from '../core/useApp';
import { setThreads } from './setThreads';
import type { ThreadRecord } from './slice';


export type ThreadView = 'active' | 'archived';
type Page = NonNullable<AppState['threadsByParent'][string][ThreadView]>;

let mineLoad: Promise<void> | null = null;
let again = false;

const readThread = (value: unknown): ThreadRecord | null => {
  const parsed = threadSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
};
const listOf = (body: unknown, key: string): unknown[] | null => {
  const list = (body as Record<string, unknown> | null)?.[key];
  return Array.isArray(list) ? list : null;
};

async function reconcile(ids: readonly string[]): Promise<boolean> {
  for (let at = 0; at < ids.length; at += THREAD_LIMITS.reconcileBatch) {
    const batch = ids.slice(at, at + THREAD_LIMITS.reconcileBatch);
    const answer = await threadRequest('states', {}, '/api/me/threads/states', { method: 'POST', body: JSON.stringify({ ids: batch }) });
    if (!answer) return false;
    if (!answer.outcome.ok) {
      refuseThread(answer.outcome);
      return false;
    }
    const states = (answer.body as { states?: unknown } | null)?.states;
    if (states === null || typeof states !== 'object') {
      setThreads({ threadError: threadUnreadableText() });
      return false;
    }
    const stored: { thread: ThreadRecord; joined: boolean }[] = [];
    for (const id of batch) {
      const entry = (states as Record<string, unknown>)[id];
      if (entry === null) removeThread(id);
      else if (entry && typeof entry === 'object') {
        const thread = readThread((entry as { thread?: unknown }).thread);
        if (thread?.id === id && parentReadable(thread.parentId)) stored.push({ thread, joined: (entry as { joined?: unknown }).joined === true });
      }
    }
    storeThreads(stored);
  }
  return true;
}

async function loadMineOnce(): Promise<void> {
  const changed = membershipMark();
  const answer = await threadRequest('mine', {}, '/api/me/threads');
  if (!answer) return;
  if (!answer.outcome.ok) return refuseThread(answer.outcome);
  const list = listOf(answer.body, 'threads');
  if (!list) return setThreads({ threadError: threadUnreadableText() });
  const listed = new Set<string>();
  const stored: { thread: ThreadRecord; joined?: boolean }[] = [];
  for (const raw of list) {
    const thread = readThread(raw);
    if (!thread) continue;
    listed.add(thread.id);
    if (!parentReadable(thread.parentId) || isGone(thread.id)) continue;
    const joined = (raw as { joined?: unknown }).joined;
    stored.push({ thread, joined: changed(thread.id) ? undefined : typeof joined === 'boolean' ? joined : true });
  }
  storeThreads(stored);
  const state = app();
  const missing = [...new Set([...Object.keys(state.threads), ...state.myThreads])].filter((id) => !listed.has(id));
  if (await reconcile(missing)) pruneThreadCaches();
}

/** Loads the user's threads; a call while a load runs shares it. */
export function loadMyThreads(): Promise<void> {
  if (mineLoad) return mineLoad;
  const owner = captureSessionOwner();
  const running = (async () => {
    do {
      again = false;
      await loadMineOnce();
    } while (again && owner());
  })().finally(() => {
    // A load from before a reset must not free the slot of the one after it.
    if (mineLoad === running) mineLoad = null;
  });
  mineLoad = running;
  return running;
}

/** A sync frame: load now, or once more after the running load. */
export function reloadMyThreads(): void {
  if (mineLoad) again = true;
  else void loadMyThreads();
}

export function resetMyThreads(): void {
  mineLoad = null;
  again = false;
}

function setPage(parentId: string, view: ThreadView, change: (page: Page | undefined) => Page): void {
  setThreads((state) => ({
    threadsByParent: { ...state.threadsByParent, [parentId]: { ...state.threadsByParent[parentId], [view]: change(state.threadsByParent[parentId]?.[view]) } },
  }));
}

const unique = (ids: readonly string[]): string[] => [...new Set(ids)];

/** One page of a channel's threads; with `before`, the next older page is added. */
export async function loadThreads(parentId: string, view: ThreadView, before?: string): Promise<void> {
  const key = `list:${parentId}:${view}`;
  if (!parentReadable(parentId) || threadRequestsFull()) return;
  touchParent(parentId);
  const owner = captureSessionOwner();
  setPage(parentId, view, (page) => ({ ids: page?.ids ?? [], next: page?.next ?? null, loading: true, error: null }));
  const query = new URLSearchParams({ state: view, limit: String(THREAD_LIMITS.page) });
  if (before) query.set('before', before);
  const answer = await threadRequest(key, { parentId }, `/api/channels/${encodeURIComponent(parentId)}/threads?${query}`);
  const settle = (error: string | null) => setPage(parentId, view, (page) => ({ ids: page?.ids ?? [], next: page?.next ?? null, loading: false, error }));
  if (!answer) {
    if (owner() && parentReadable(parentId) && !threadRequestRunning(key)) settle(null);
    return;
  }
  if (!answer.outcome.ok) {
    refuseThread(answer.outcome);
    return settle(threadRefusalText(answer.outcome));
  }
  const list = listOf(answer.body, 'threads');
  if (!list) {
    setThreads({ threadError: threadUnreadableText() });
    return settle(threadUnreadableText());
  }
  const threads = list.map(readThread).filter((thread): thread is ThreadRecord => thread !== null && thread.parentId === parentId && !isGone(thread.id));
  storeThreads(threads.map((thread) => ({ thread })));
  const next = (answer.body as { next?: unknown }).next;
  const inView = (thread: ThreadRecord) => threadArchived(thread) === (view === 'archived');
  setPage(parentId, view, (page) => {
    const known = Object.values(app().threads).filter((thread) => thread.parentId === parentId && inView(thread) && !isGone(thread.id));
    const ids = unique([...(before ? (page?.ids ?? []) : []), ...threads.filter(inView).map((thread) => thread.id), ...known.map((thread) => thread.id)]);
    return { ids: ids.slice(0, PAGE_IDS_MAX), next: typeof next === 'string' ? next : null, loading: false, error: null };
  });
}
