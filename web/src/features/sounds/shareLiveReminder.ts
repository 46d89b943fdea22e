// While the user shares a whole screen, leaving the window reminds them that everyone still sees
// it; at most once every five minutes.
import { wholeScreenShared } from '../../store/voice';
import { shareLive } from './calls';

export const REMIND_EVERY_MS = 300_000;

export function createShareLiveReminder(now: () => number, remind: () => void): { left(wholeScreen: boolean): void } {
  let last = -Infinity;
  return {
    left(wholeScreen) {
      if (!wholeScreen || now() - last < REMIND_EVERY_MS) return;
      last = now();
      remind();
    },
  };
}

export function watchShareLiveReminder(): () => void {
  const reminder = createShareLiveReminder(() => performance.now(), shareLive);
  const left = () => reminder.left(wholeScreenShared());
  const hidden = () => {
    if (document.visibilityState === 'hidden') left();
  };
  window.addEventListener('blur', left);
  document.addEventListener('visibilitychange', hidden);
  return () => {
    window.removeEventListener('blur', left);
    document.removeEventListener('visibilitychange', hidden);
  };
}
