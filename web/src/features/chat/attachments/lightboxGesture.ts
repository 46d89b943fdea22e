// The viewer's drag at scale 1: after 10 px the axis is fixed; down fades and closes past 96 px,
// sideways follows the finger (a third past the ends) and turns the picture past 48 px.
export type GestureAxis = 'x' | 'y' | null;

const AXIS_AFTER_PX = 10;
export const SWIPE_DOWN_CLOSE_PX = 96;
const SWIPE_SIDE_PX = 48;

export interface GestureStep {
  axis: GestureAxis;
  x: number;
  y: number;
  /** What letting go now would do. */
  release: 'close' | 'next' | 'previous' | null;
}

export function lightboxGesture(axis: GestureAxis, dx: number, dy: number, index: number, count: number): GestureStep {
  const fixed = axis ?? (Math.hypot(dx, dy) < AXIS_AFTER_PX ? null : Math.abs(dx) > Math.abs(dy) ? 'x' : 'y');
  if (fixed === 'y') {
    const down = Math.max(0, dy);
    return { axis: fixed, x: 0, y: down, release: down >= SWIPE_DOWN_CLOSE_PX ? 'close' : null };
  }
  if (fixed === 'x') {
    const pastEnd = (dx > 0 && index === 0) || (dx < 0 && index === count - 1);
    const turns = !pastEnd && Math.abs(dx) >= SWIPE_SIDE_PX && Math.abs(dx) > 2 * Math.abs(dy);
    return { axis: fixed, x: pastEnd ? dx / 3 : dx, y: 0, release: turns ? (dx < 0 ? 'next' : 'previous') : null };
  }
  return { axis: null, x: 0, y: 0, release: null };
}
