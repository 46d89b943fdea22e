// A loading mark that should not flash: shown only after a delay, then kept for a minimum time.
import { useEffect, useRef, useState } from 'react';

export function useDelayedVisible(value: boolean, delay = 140, minimumShown = 0): boolean {
  const [shown, setShown] = useState(false);
  const shownAt = useRef(0);
  useEffect(() => {
    if (value === shown) return;
    const wait = value ? delay : Math.max(0, minimumShown - (performance.now() - shownAt.current));
    const timer = setTimeout(() => {
      if (value) shownAt.current = performance.now();
      setShown(value);
    }, wait);
    return () => clearTimeout(timer);
  }, [value, shown, delay, minimumShown]);
  return shown;
}

/** The common form: after 140 ms, then at least 200 ms on screen. */
export const useLoadingVisible = (loading: boolean): boolean => useDelayedVisible(loading, 140, 200);
