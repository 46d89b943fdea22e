// Sign-out: the session's fields go back to their initial values and its modules forget the session.
import { setSession } from './setSession';
import { resetBootstrap } from './bootstrap';
import { resetSettingsSync } from './settingsSync';
import { initialSessionState } from './slice';

export function resetSession(): void {
  resetBootstrap();
  resetSettingsSync();
  setSession(initialSessionState());
}
