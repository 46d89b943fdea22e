// The opening of a conversation: placed at its first unread message, else left at the end, and held
// in its opening phase (no older history yet) until the list settles, the user scrolls up, or 6 s
// pass. A jump runs the same settle loop.
import type { Virtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { settle, type Sample } from './useSettle';

const OPENING_LIMIT_MS = 6000;

interface OpeningInputs {
  scroller: RefObject<HTMLDivElement | null>;
  virtualizer: Virtualizer<HTMLDivElement, Element>;
  pinned: RefObject<boolean>;
  jumpTarget: RefObject<string | null>;
  messageCount: number;
  inFlight: boolean;
  firstUnread: number;
}

export function useFeedOpening(inputs: OpeningInputs) {
  const { virtualizer, messageCount, inFlight, firstUnread } = inputs;
  const { scroller: scrollerRef, pinned: pinnedRef, jumpTarget: jumpTargetRef } = inputs;
  const opening = useRef(true);
  const [openingDone, setOpeningDone] = useState(false);
  const initialPlaced = useRef(false);
  const cancelSettle = useRef<(() => void) | null>(null);

  const sample = useCallback((): Sample | null => {
    const element = scrollerRef.current;
    return element ? { top: element.scrollTop, height: element.scrollHeight, scrolling: virtualizer.isScrolling } : null;
  }, [scrollerRef, virtualizer]);

  const runSettle = useCallback(() => {
    cancelSettle.current?.();
    cancelSettle.current = settle(sample, () => {
      cancelSettle.current = null;
      jumpTargetRef.current = null;
      if (opening.current) {
        opening.current = false;
        setOpeningDone(true);
      }
    });
  }, [sample, jumpTargetRef]);

  const endOpening = useCallback(() => {
    if (!opening.current) return;
    opening.current = false;
    setOpeningDone(true);
  }, []);

  useEffect(() => {
    const timer = setTimeout(endOpening, OPENING_LIMIT_MS);
    return () => clearTimeout(timer);
  }, [endOpening]);

  useLayoutEffect(() => {
    if (initialPlaced.current || messageCount === 0 || inFlight) return;
    initialPlaced.current = true;
    if (firstUnread >= 0) {
      pinnedRef.current = false;
      virtualizer.scrollToIndex(firstUnread + 1, { align: 'start' });
    }
    runSettle();
  }, [messageCount, inFlight, firstUnread, virtualizer, pinnedRef, runSettle]);

  return { opening, openingDone, endOpening, runSettle };
}
