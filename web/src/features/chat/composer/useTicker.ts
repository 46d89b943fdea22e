// The current time, refreshed every `everyMs` while `active`, before `until` and while the page is
// visible; a start refreshes it at once, so that what waited idle does not show a stale time.
import { useEffect, useState } from 'react';

export function useTicker(everyMs: number, active: boolean, until = Infinity): number {
  const [now, setNow] = useState(() => Date.now());
  const running = active && now < until;
  useEffect(() => {
    if (!running) return;
    const tick = () => {
      if (document.visibilityState !== 'hidden') setNow(Date.now());
    };
    const timer = setInterval(tick, everyMs);
    const first = setTimeout(tick);
    document.addEventListener('visibilitychange', tick);
    return () => {
      clearInterval(timer);
      clearTimeout(first);
      document.removeEventListener('visibilitychange', tick);
    };
  }, [everyMs, running, until]);
  return now;
}
