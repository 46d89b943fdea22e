// Runs `act` whenever `value` changes after the first render (the first reading is someone else's).
import { useEffect, useRef } from 'react';

export function useOnChange(value: unknown, act: () => void): void {
  const seen = useRef(value);
  const latest = useRef(act);
  useEffect(() => {
    latest.current = act;
  });
  useEffect(() => {
    if (Object.is(seen.current, value)) return;
    seen.current = value;
    latest.current();
  }, [value]);
}
