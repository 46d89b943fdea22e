// A chunk page's draft reported to the window as its handle, with the page's own close guard; the
// window's bar saves and resets through it. `actions` must keep their identity between renders.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { useUnsavedGuard } from '../settings';
import type { PageHandle } from './guildPageTable';

type Reported = Pick<PageHandle, 'dirty' | 'busy' | 'unknown' | 'conflict' | 'invalid' | 'refusal'>;

export function useReportedDraft(onDraftChange: ((handle: PageHandle | null) => void) | undefined, pending: boolean, reported: Reported, actions: Required<Pick<PageHandle, 'save' | 'reset'>>) {
  const guard = useUnsavedGuard(pending);
  const latest = useRef(guard);
  useLayoutEffect(() => {
    latest.current = guard;
  });
  const { dirty, busy, unknown, conflict, invalid, refusal } = reported;
  const { save, reset } = actions;
  useEffect(() => {
    onDraftChange?.({ dirty, busy, unknown, conflict, invalid, refusal, alarm: guard.тревога, mayLeave: () => latest.current.можноЗакрыть(), save, reset });
  }, [onDraftChange, dirty, busy, unknown, conflict, invalid, refusal, guard.тревога, save, reset]);
  useEffect(() => () => onDraftChange?.(null), [onDraftChange]);
  return guard;
}
