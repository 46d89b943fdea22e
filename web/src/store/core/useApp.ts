// The page's main store: everything the signed-in user sees of the service, one slice per domain.
// Actions live in the domains and change this state through functional updates.
import { create } from 'zustand';
import { initialViewState, type ViewState } from '../view/slice';
import { initialGuildsState, type GuildsState } from '../guilds/slice';
import { initialChatState, type ChatState } from '../chat/slice';
import { initialThreadsState, type ThreadsState } from '../threads/slice';
import { initialPeopleState, type PeopleState } from '../people/slice';
import { initialCallsState, type CallsState } from '../calls/slice';
import { initialExpressionsState, type ExpressionsState } from '../expressions/slice';
import { initialSessionState, type SessionState } from '../session/slice';
import { rememberedView } from './viewMemory';
import { copyAppState } from './stateCopy';

export type AppState = ViewState & GuildsState & ChatState & ThreadsState & PeopleState & CallsState & ExpressionsState & SessionState;

/** Every slice at its initial values: the store's state at start and after a reset. */
export const initialAppState = (): AppState => ({
  ...initialViewState(),
  ...initialGuildsState(),
  ...initialChatState(),
  ...initialThreadsState(),
  ...initialPeopleState(),
  ...initialCallsState(),
  ...initialExpressionsState(),
  ...initialSessionState(),
});

export const useApp = create<AppState>()(() => ({ ...initialAppState(), ...rememberedView() }));

export type AppUpdate = Partial<AppState> | ((state: AppState) => Partial<AppState>);

// The state the writes of a running `inOneWrite` build on, until it hands them over at once.
let pending: AppState | null = null;

/** Applies an update. One that changes nothing neither copies the state nor wakes its listeners. */
export function setApp(update: AppUpdate): void {
  const state = app();
  const partial = typeof update === 'function' ? update(state) : update;
  let next: Record<string, unknown> | null = null;
  for (const key in partial) {
    if (!Object.hasOwn(partial, key)) continue;
    next ??= copyAppState(state) as unknown as Record<string, unknown>;
    next[key] = partial[key as keyof AppState];
  }
  if (!next) return;
  if (pending) pending = next as unknown as AppState;
  else useApp.setState(next as unknown as AppState, true);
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
  }
  if (next !== before) useApp.setState(next, true);
}

/** The state, with the writes of a running `inOneWrite` already in it. */
export const app = (): AppState => pending ?? useApp.getState();
