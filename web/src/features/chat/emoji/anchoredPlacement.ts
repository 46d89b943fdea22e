// Where an anchored picker goes: at the point, inside the window, off the rectangle it must not cover.
import type { Rect } from '../../../kit/placement';

const EDGE = 8;
const GAP = 6;

export function anchoredPlacement(at: { x: number; y: number }, size: { width: number; height: number }, view: { width: number; height: number }, avoid?: Rect): { left: number; top: number } {
  const left = Math.min(at.x, view.width - EDGE - size.width);
  let top = at.y;
  if (avoid && left < avoid.left + avoid.width && left + size.width > avoid.left && top < avoid.top + avoid.height && top + size.height > avoid.top) top = avoid.top + avoid.height + GAP;
  if (top + size.height > view.height - EDGE) top = avoid ? avoid.top - GAP - size.height : at.y - size.height;
  return { left: Math.max(EDGE, left), top: Math.max(EDGE, top) };
}
