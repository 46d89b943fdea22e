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
import { rememberedView } from '../view/viewMemory';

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
/**
 * Applies an update. One that changes nothing neither copies the state nor wakes its listeners; the
 * copy is made by spreading, which keeps the large state object in the engine's fast shape (a merge
 * into an empty object, as the store's own setter does, turns it into a slow dictionary).
 */
export function setApp(update: AppUpdate): void {
  const state = useApp.getState();
  const partial = typeof update === 'function' ? update(state) : update;
  for (const key in partial) if (Object.hasOwn(partial, key)) return useApp.setState({ ...state, ...partial }, true);
}
export const app = (): AppState => useApp.getState();
