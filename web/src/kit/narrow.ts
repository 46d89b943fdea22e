// The narrow (phone) layout: the one media query that turns on drawers and sheets.
import { useSyncExternalStore } from 'react';

export const NARROW_QUERY = '(max-width: 768px), (pointer: coarse) and (max-device-width: 599px), (pointer: coarse) and (max-device-height: 599px)';

const query = () => window.matchMedia(NARROW_QUERY);
export const isNarrow = (): boolean => query().matches;

function subscribe(listener: () => void): () => void {
  const list = query();
  list.addEventListener('change', listener);
  return () => list.removeEventListener('change', listener);
}

export const useNarrow = (): boolean => useSyncExternalStore(subscribe, isNarrow, () => false);
