// The record button's hold: sliding left cancels, sliding up locks the recording hands-free.
export type Gesture = 'держу' | 'закреплено' | 'отменено' | 'отпущено';

const CANCEL_PX = -90;
const LOCK_PX = -70;

export interface HoldStep {
  жест: Gesture;
  /** How far the composer follows the finger, never right or down. */
  сдвиг: number;
  подъём: number;
}

export function holdStep(x0: number, y0: number, x: number, y: number): HoldStep {
  const dx = Math.min(0, x - x0);
  const dy = Math.min(0, y - y0);
  if (dx < CANCEL_PX) return { жест: 'отменено', сдвиг: 0, подъём: 0 };
  if (dy < LOCK_PX) return { жест: 'закреплено', сдвиг: 0, подъём: 0 };
  return { жест: 'держу', сдвиг: dx, подъём: dy };
}
