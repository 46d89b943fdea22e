// A text field one row high that grows with its content up to a height, re-measured when its width changes.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';

/** The lower of the given height and the style sheet's own cap. */
function capOf(element: HTMLTextAreaElement, maxHeight: number | undefined): number {
  const styled = Number.parseFloat(getComputedStyle(element).maxHeight);
  return Math.min(maxHeight ?? Infinity, Number.isFinite(styled) ? styled : Infinity);
}

function fit(element: HTMLTextAreaElement, maxHeight: number | undefined): void {
  const style = element.style;
  style.height = 'auto';
  const cap = capOf(element, maxHeight);
  style.height = `${Math.min(element.scrollHeight, cap)}px`;
  // Past its cap the field scrolls; hidden overflow would leave the rest of the text out of reach.
  style.overflowY = element.scrollHeight > cap ? 'auto' : 'hidden';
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
