// The page's main store: everything the signed-in user sees of the service, one slice per domain.
// Actions live in the domains and change this state through functional updates.
import { create } from 'zustand';
import { rememberedView } from './viewMemory';
import { copyAppState } from './stateCopy';
import { initialAppState, type AppState } from './appState';

export { initialAppState, type AppState } from './appState';

export const useApp = create<AppState>()(() => ({ ...initialAppState(), ...rememberedView() }));

export type AppUpdate = Partial<AppState> | ((state: AppState) => Partial<AppState>);

// The state the writes of a running `inOneWrite` build on, until it hands them over at once.
let pending: AppState | null = null;
// True while `pending` is a copy made by a write of this `inOneWrite` that no reader has been given:
// further writes may then go into it instead of copying the whole state again.
let pendingOwned = false;
// Records copied by the writes of a running `inOneWrite` since a reader last looked: they too may be
// written into. Any look through `app()` starts a new set.
let fresh: WeakSet<object> | null = null;

/** Applies an update. One that changes nothing neither copies the state nor wakes its listeners. */
export function setApp(update: AppUpdate): void {
  const state = pending ?? useApp.getState();
  const partial = typeof update === 'function' ? update(state) : update;
  if (!hasOwnField(partial)) return;
  if (pendingOwned) {
    Object.assign(state, partial);
    return;
  }
  const next = Object.assign(copyAppState(state), partial);
  if (pending) {
    pending = next;
    pendingOwned = true;
  } else useApp.setState(next, true);
}

function hasOwnField(partial: Partial<AppState>): boolean {
  for (const key in partial) if (Object.hasOwn(partial, key)) return true;
  return false;
}

/** Runs `writes` (each domain through its own actions) and lets the listeners see them as one update. */
export function inOneWrite(writes: () => void): void {
  if (pending) return writes();
  const before = useApp.getState();
  pending = before;
  let next: AppState;
  try {
    writes();
    next = pending;
  } finally {
    pending = null;
    pendingOwned = false;
    fresh = null;
  }
  if (next !== before) useApp.setState(next, true);
}

/** The state, with the writes of a running `inOneWrite` already in it. What it gives is never written into. */
export function app(): AppState {
  if (!pending) return useApp.getState();
  pendingOwned = false;
  fresh = null;
  return pending;
}

/** The state, with the writes of a running `inOneWrite` already in it, for reads that end before the
 *  caller's next write: unlike `app()` it leaves the update's own copies writable, so neither the state
 *  nor a record of it may be kept (a burst's handlers read this way, so that its writes copy once). */
export function peekApp(): AppState {
  return pending ?? useApp.getState();
}

/** Whether a write of the running `inOneWrite` made `record` (marked by `madeByThisWrite`) and no
 *  reader has been given the state since: its next write may change it in place. */
export const ownedByThisWrite = (record: object): boolean => pending !== null && fresh !== null && fresh.has(record);

/** Marks a record a write of the running update made, until a reader looks. */
export function madeByThisWrite(record: object): void {
  if (pending) (fresh ??= new WeakSet()).add(record);
}

/** A copy of a record of the state for a write to change: the record itself when a write of this
 *  update made it and no reader has been given the state since. */
export function writableCopy<T extends object>(record: T): T {
  if (ownedByThisWrite(record)) return record;
  const copy = { ...record };
  madeByThisWrite(copy);
  return copy;
}
