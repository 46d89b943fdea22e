// Where the reader stands in the feed: at the end, deep in history, the unread line above, below or
// on screen, and whether the shelf is in sight (watched 1200 px ahead of the top edge).
import type { Virtualizer } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useState, type RefObject } from 'react';
import { PAD_BOTTOM, unreadLinePlace } from './scrollRules';

const HISTORY_READING_PX = 600;

interface MeasureInputs {
  scroller: RefObject<HTMLDivElement | null>;
  shelf: RefObject<HTMLDivElement | null>;
  shelfShown: boolean;
  virtualizer: Virtualizer<HTMLDivElement, Element>;
  count: number;
  totalSize: number;
  firstUnread: number;
}

export function useViewMeasure(inputs: MeasureInputs) {
  const { shelfShown, virtualizer, count, totalSize, firstUnread } = inputs;
  const { scroller: scrollerRef, shelf: shelfRef } = inputs;
  const [view, setView] = useState({ atBottom: true, inHistory: false, unreadPlace: 'на-экране' as 'выше' | 'ниже' | 'на-экране', sentinel: false });

  useEffect(() => {
    const element = scrollerRef.current;
    const target = shelfRef.current;
    if (!element || !target || !shelfShown) {
      setView((state) => (state.sentinel ? { ...state, sentinel: false } : state));
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        const seen = entries.some((entry) => entry.isIntersecting);
        setView((state) => (state.sentinel === seen ? state : { ...state, sentinel: seen }));
      },
      { root: element, rootMargin: '1200px 0px 0px 0px' },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [scrollerRef, shelfRef, shelfShown, count]);

  const firstUnreadStart = useCallback((): number | null => {
    if (firstUnread < 0) return null;
    const item = virtualizer.measurementsCache[firstUnread + 1];
    return item ? item.start : null;
  }, [firstUnread, virtualizer]);

  const measureView = useCallback(() => {
    const element = scrollerRef.current;
    if (!element) return;
    const viewport = element.clientHeight;
    const distance = element.scrollHeight - element.scrollTop - viewport;
    const lastVisible = (virtualizer.range?.endIndex ?? 0) >= count - 1 && distance < PAD_BOTTOM + 4;
    const start = firstUnreadStart();
    const next = {
      atBottom: distance <= 4,
      inHistory: distance > HISTORY_READING_PX && !lastVisible,
      unreadPlace: start === null ? ('на-экране' as const) : unreadLinePlace(start, element.scrollTop, viewport),
      sentinel: view.sentinel,
    };
    setView((state) => (state.atBottom === next.atBottom && state.inHistory === next.inHistory && state.unreadPlace === next.unreadPlace ? state : { ...next, sentinel: state.sentinel }));
  }, [scrollerRef, virtualizer, count, firstUnreadStart, view.sentinel]);

  useLayoutEffect(measureView, [measureView, totalSize]);

  return { view, measureView };
}
