// How far a virtual list starts below the top of the scroll area that also holds other content,
// kept current as that area resizes.
import { useLayoutEffect, useState, type RefObject } from 'react';

export function useOffsetInScroll(holder: HTMLElement | null, area: RefObject<HTMLElement | null>): number {
  const [offset, setOffset] = useState(0);
  useLayoutEffect(() => {
    const scroll = area.current;
    if (!holder || !scroll) return;
    const measure = () => setOffset(holder.getBoundingClientRect().top - scroll.getBoundingClientRect().top + scroll.scrollTop);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(scroll);
    return () => observer.disconnect();
  }, [holder, area]);
  return offset;
}
