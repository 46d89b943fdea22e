// The thread sheet on phones closes with a swipe that starts at the left edge and travels right.
const EDGE_PX = 24;
const TRAVEL_PX = 80;

export interface Touchpoint {
  x: number;
  y: number;
}

/** Whether a touch from `start` to `end` is the closing swipe. */
export const closesBySwipe = (start: Touchpoint, end: Touchpoint): boolean =>
  start.x <= EDGE_PX && end.x - start.x >= TRAVEL_PX && Math.abs(end.y - start.y) < end.x - start.x;

export function attachEdgeClose(element: HTMLElement, close: () => void): () => void {
  let start: Touchpoint | null = null;
  const onStart = (event: TouchEvent) => {
    const touch = event.touches[0];
    start = event.touches.length === 1 && touch.clientX <= EDGE_PX ? { x: touch.clientX, y: touch.clientY } : null;
  };
  const onEnd = (event: TouchEvent) => {
    const touch = event.changedTouches[0];
    const from = start;
    start = null;
    if (from && touch && closesBySwipe(from, { x: touch.clientX, y: touch.clientY })) close();
  };
  element.addEventListener('touchstart', onStart, { passive: true });
  element.addEventListener('touchend', onEnd);
  element.addEventListener('touchcancel', () => (start = null));
  return () => {
    element.removeEventListener('touchstart', onStart);
    element.removeEventListener('touchend', onEnd);
  };
}
