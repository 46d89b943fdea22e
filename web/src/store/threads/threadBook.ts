// The bookkeeping of threads beside the store: handled message ids, deleted threads, use order, the
// messages that arrived since the last read and the user's own membership changes. Every map is
// bounded; the oldest entries go first.
import { BOOKKEEPING_MAX } from './threadAccess';

const ARRIVALS_PER_THREAD = 100;

const seenMessages = new Set<string>();
const goneThreads = new Set<string>();
const touchedThreads = new Set<string>();
const usedParents = new Set<string>();
const usedMemberLists = new Set<string>();
const arrivals = new Map<string, { at: string; mention: boolean }[]>();
const membership = new Map<string, number>();
let membershipClock = 0;

function trim<T>(collection: Set<T> | Map<T, unknown>): void {
  while (collection.size > BOOKKEEPING_MAX) collection.delete(collection.keys().next().value as T);
}

/** Moves the id to the newest end. */
function refresh(set: Set<string>, id: string): void {
  set.delete(id);
  set.add(id);
  trim(set);
}

/** True the first time a message id is offered. */
export function firstSight(messageId: string): boolean {
  if (seenMessages.has(messageId)) return false;
  seenMessages.add(messageId);
  trim(seenMessages);
  return true;
}

export const isGone = (id: string): boolean => goneThreads.has(id);
export function markGone(id: string): void {
  goneThreads.add(id);
  trim(goneThreads);
}
export const forgetGone = (id: string): boolean => goneThreads.delete(id);

export const touchThread = (id: string): void => refresh(touchedThreads, id);
export const touchParent = (id: string): void => refresh(usedParents, id);
export const touchMemberList = (id: string): void => refresh(usedMemberLists, id);
const newestFirst = (set: Set<string>): string[] => [...set].reverse();
export const threadsByUse = (): string[] => newestFirst(touchedThreads);
export const parentsByUse = (): string[] => newestFirst(usedParents);
export const memberListsByUse = (): string[] => newestFirst(usedMemberLists);

export function noteArrival(threadId: string, at: string, mention: boolean): void {
  const list = arrivals.get(threadId) ?? [];
  arrivals.delete(threadId);
  arrivals.set(threadId, [...list, { at, mention }].slice(-ARRIVALS_PER_THREAD));
  trim(arrivals);
}

export function arrivalsAfter(threadId: string, readAt: string | undefined): { at: string; mention: boolean }[] {
  const since = readAt ? Date.parse(readAt) : -Infinity;
  return (arrivals.get(threadId) ?? []).filter((entry) => Date.parse(entry.at) > since);
}

export function noteMembershipChange(threadId: string): void {
  membership.delete(threadId);
  membership.set(threadId, (membershipClock += 1));
  trim(membership);
}

/** A check of whether the user's membership of a thread changed after this moment. */
export function membershipMark(): (threadId: string) => boolean {
  const at = membershipClock;
  return (threadId) => (membership.get(threadId) ?? 0) > at;
}

export function forgetThreadBook(ids: Iterable<string>): void {
  for (const id of ids) {
    touchedThreads.delete(id);
    usedMemberLists.delete(id);
    usedParents.delete(id);
    arrivals.delete(id);
  }
}

export function resetThreadBook(): void {
  for (const collection of [seenMessages, goneThreads, touchedThreads, usedParents, usedMemberLists, arrivals, membership]) collection.clear();
  membershipClock = 0;
}
