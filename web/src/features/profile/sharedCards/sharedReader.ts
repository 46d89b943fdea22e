// The page's one card reader, on the real clock and request client; a change of account or of one's
// own profile marks the cards read before it for reading again.
import { запрос } from '../../../services/api/apiClient';
import { useSession } from '../../../services/session/useSession';
import { createCardReader } from './cardReader';

export const sharedCards = createCardReader(запрос, {
  now: () => Date.now(),
  later: (ms, run) => {
    const timer = setTimeout(run, ms);
    return () => clearTimeout(timer);
  },
});

useSession.subscribe((state, before) => {
  if (state.user?.steamId64 !== before.user?.steamId64) return sharedCards.invalidate();
  if (state.user && state.user !== before.user) sharedCards.invalidate(state.user.steamId64);
});

if (typeof document !== 'undefined') document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && sharedCards.hide());
