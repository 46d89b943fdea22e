// A text field one row high that grows with its content up to a height, re-measured when its width changes.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';

function fit(element: HTMLTextAreaElement, maxHeight: number | undefined): void {
  const style = element.style;
  style.height = 'auto';
  const height = maxHeight ? Math.min(element.scrollHeight, maxHeight) : element.scrollHeight;
  style.height = `${height}px`;
  style.overflowY = maxHeight && element.scrollHeight > maxHeight ? 'auto' : 'hidden';
}

export function useAutoGrow(field: RefObject<HTMLTextAreaElement | null>, text: string, maxHeight?: number): void {
  const previous = useRef(text.length);
  useLayoutEffect(() => {
    const element = field.current;
    const shrank = text.length < previous.current;
    previous.current = text.length;
    if (element && (shrank || element.scrollHeight > element.clientHeight)) fit(element, maxHeight);
  }, [field, text, maxHeight]);
  useEffect(() => {
    const element = field.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      fit(element, maxHeight);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [field, maxHeight]);
}
