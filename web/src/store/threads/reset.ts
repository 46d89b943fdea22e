// Sign-out: the threads' fields go back to their initial values and their modules forget the session.
import { setApp } from '../core/useApp';
import { initialThreadsState } from './slice';
import { resetThreadCaches } from './threads';

export function resetThreads(): void {
  resetThreadCaches();
  setApp(initialThreadsState());
}
