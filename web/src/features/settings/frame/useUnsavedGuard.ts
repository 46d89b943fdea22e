// The close guard of a settings dialog: while a draft is unsaved it refuses, raising the alarm that
// the unsaved bar shows and the dialog shakes to.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';

export function useUnsavedGuard(dirty: boolean): { тревога: number; можноЗакрыть: () => boolean } {
  const [тревога, setAlarm] = useState(0);
  const latest = useRef(dirty);
  useLayoutEffect(() => {
    latest.current = dirty;
  });
  const можноЗакрыть = useCallback(() => {
    if (!latest.current) return true;
    setAlarm((count) => count + 1);
    return false;
  }, []);
  return { тревога, можноЗакрыть };
}
