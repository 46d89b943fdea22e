// The height a floating box takes, measured after layout and again whenever it changes, so that
// its owner can place it before it shows (0 until the first measurement).
import { useLayoutEffect, useState, type RefObject } from 'react';

export function useMeasuredHeight(box: RefObject<HTMLElement | null>): number {
  const [height, setHeight] = useState(0);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => setHeight(element.offsetHeight);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [box]);
  return height;
}
