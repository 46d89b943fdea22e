// Runs `onChange` each time `value` differs from what it was when the component mounted and since.
import { useEffect, useRef } from 'react';

export function useChangeAfterMount(value: unknown, onChange: () => void): void {
  const first = useRef(value);
  useEffect(() => {
    if (value !== first.current) onChange();
    // Only a new value counts; a new callback alone is no change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);
}
