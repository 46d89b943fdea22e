// Where a picker docked to a composer button goes: aligned to one side of its anchor, upward when it
// would pass the window's bottom, and kept 8 px inside the window.
import type { Rect } from '../../../kit/placement';

const EDGE = 8;

export function dockedPlacement(anchor: Rect, size: { width: number; height: number }, view: { width: number; height: number }, align: 'left' | 'right'): { left: number; top: number } {
  const wanted = align === 'right' ? anchor.left + anchor.width - size.width : anchor.left;
  const left = Math.max(EDGE, Math.min(wanted, view.width - EDGE - size.width));
  let top = anchor.top + anchor.height;
  if (top + size.height > view.height - EDGE) top = anchor.top - size.height;
  return { left, top: Math.max(EDGE, top) };
}
