// A container marks itself `data-едет` while it scrolls and for 150 ms after, so that hover effects
// of its rows stay off under a moving list.
import { useEffect, type RefObject } from 'react';

const SETTLE_MS = 150;

export function useScrollingMarker(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const onScroll = () => {
      element.setAttribute('data-едет', '');
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        element.removeAttribute('data-едет');
      }, SETTLE_MS);
    };
    element.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      if (timer !== null) clearTimeout(timer);
      element.removeEventListener('scroll', onScroll);
      element.removeAttribute('data-едет');
    };
  }, [ref]);
}

export const inScrollingContainer = (element: Element | null): boolean => !!element?.closest('[data-едет]');
