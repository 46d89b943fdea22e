// The page's main store state: one slice per domain, and every slice at its initial values.
import { initialViewState, type ViewState } from '../view/slice';
import { initialGuildsState, type GuildsState } from '../guilds/slice';
import { initialChatState, type ChatState } from '../chat/slice';
import { initialThreadsState, type ThreadsState } from '../threads/slice';
import { initialPeopleState, type PeopleState } from '../people/slice';
import { initialCallsState, type CallsState } from '../calls/slice';
import { initialExpressionsState, type ExpressionsState } from '../expressions/slice';
import { initialSessionState, type SessionState } from '../session/slice';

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
