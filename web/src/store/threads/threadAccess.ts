// Who may still see a thread, and the keyed runner of thread requests: an answer is applied only
// while the session, the thread generation, the parent's access revision and the request itself are
// the ones it was asked for, and the parent is readable.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { canView } from './threadRules';
import { app, type AppState } from '../core/useApp';

export const BOOKKEEPING_MAX = 4096;
const RUNNING_MAX = 64;

let generation = 0;
const parentRevisions = new Map<string, number>();
const threadRevisions = new Map<string, number>();
const identities = new Map<string, object>();
let running = 0;

/** A full map starts over; every capture then fails and access is evaluated afresh. */
function bump(map: Map<string, number>, id: string): void {
  if (!map.has(id) && map.size >= BOOKKEEPING_MAX) {
    map.clear();
    generation += 1;
  }
  map.set(id, (map.get(id) ?? 0) + 1);
}

export function parentReadable(parentId: string, state: AppState = app()): boolean {
  const mask = state.guild?.channelPerms?.[parentId];
  return mask === undefined || canView(mask);
}

function capture(parentId: string | null, threadId: string | null): () => boolean {
  const owner = captureSessionOwner();
  const gen = generation;
  const parentRevision = parentId ? (parentRevisions.get(parentId) ?? 0) : 0;
  const threadRevision = threadId ? (threadRevisions.get(threadId) ?? 0) : 0;
  return () =>
    owner() &&
    gen === generation &&
    (!parentId || ((parentRevisions.get(parentId) ?? 0) === parentRevision && parentReadable(parentId))) &&
    (!threadId || (threadRevisions.get(threadId) ?? 0) === threadRevision);
}

/** A check that stays true while the thread stays reachable as it is now. */
export function captureThreadAccess(id: string): () => boolean {
  return capture(app().threads[id]?.parentId ?? null, id);
}

export function bumpParentRevisions(parentIds: readonly string[]): void {
  for (const id of parentIds) bump(parentRevisions, id);
}

export function invalidateThreadAccess(ids?: readonly string[]): void {
  if (!ids) generation += 1;
  else for (const id of ids) bump(threadRevisions, id);
}

export const threadRequestsFull = (): boolean => running >= RUNNING_MAX;
export const threadRequestRunning = (key: string): boolean => identities.has(key);

export interface ThreadAnswer {
  outcome: RequestOutcome;
  body: unknown;
}

/**
 * Runs one thread request under its key; a newer request of the same key supersedes it. Null when the
 * request was not started (too many in flight) or its answer no longer applies.
 */
export async function threadRequest(key: string, scope: { parentId?: string | null; threadId?: string | null }, path: string, init?: RequestInit): Promise<ThreadAnswer | null> {
  if (running >= RUNNING_MAX) return null;
  const identity = {};
  identities.set(key, identity);
  const current = capture(scope.parentId ?? null, scope.threadId ?? null);
  running += 1;
  try {
    const outcome = await запрос(path, init);
    const body = outcome.ok ? await outcome.json() : outcome.отказ;
    return current() && identities.get(key) === identity ? { outcome, body } : null;
  } finally {
    running -= 1;
    if (identities.get(key) === identity) identities.delete(key);
  }
}

export function resetThreadAccess(): void {
  generation += 1;
  parentRevisions.clear();
  threadRevisions.clear();
  identities.clear();
}
