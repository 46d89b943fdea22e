// Sign-out: the threads' fields go back to their initial values and their modules forget the session.
import { setThreads } from './setThreads';
import { initialThreadsState } from './slice';
import { resetThreadCaches } from './threads';

export function resetThreads(): void {
  resetThreadCaches();
  setThreads(initialThreadsState());
}
