// Runs a reading every `ms` while the page is visible; hiding the page stops it, showing it again
// reads at once and resumes.
import { useEffect, useRef } from 'react';
import { useDocumentVisible } from '../../kit/visibility';

export function usePolling(read: () => void, ms: number): void {
  const visible = useDocumentVisible();
  const latest = useRef(read);
  useEffect(() => {
    latest.current = read;
  });
  useEffect(() => {
    if (!visible) return;
    latest.current();
    const timer = setInterval(() => latest.current(), ms);
    return () => clearInterval(timer);
  }, [visible, ms]);
}
