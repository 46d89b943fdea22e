// Calls `tick` on animation frames at least `gapMs` apart while the page is in the foreground: what
// live meters draw by without spending frames nobody looks at.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { inBackground } from './pageBackground';

export function useFrameTicks(gapMs: number, tick: () => void, running = true): void {
  const latest = useRef(tick);
  useLayoutEffect(() => {
    latest.current = tick;
  });
  useEffect(() => {
    if (!running) return;
    let frame = 0;
    let last = -Infinity;
    const step = (at: number) => {
      if (at - last >= gapMs && !inBackground()) {
        last = at;
        latest.current();
      }
      frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [gapMs, running]);
}
