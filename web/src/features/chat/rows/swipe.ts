// The numbers of the swipe to reply: how far the row follows the finger and when it replies.
export const ARM_PX = 50;
const FAST_PX = 32;
const FAST_PX_PER_MS = 0.5;

/** The row's offset for a travel of `d` px: 24/50 of it up to 50 px, then 0.12 of the rest. */
export const swipeOffset = (d: number): number => (d <= ARM_PX ? (d * 24) / ARM_PX : 24 + (d - ARM_PX) * 0.12);

/** Whether letting go starts the reply: armed, or a quick flick of at least 32 px. */
export const swipeReplies = (d: number, ms: number): boolean => d >= ARM_PX || (d >= FAST_PX && ms > 0 && d / ms > FAST_PX_PER_MS);

/** After 8 px the axis locks: horizontal when the finger went left by more than 1.4 times its vertical travel. */
export function swipeAxis(dx: number, dy: number): 'reply' | 'drop' | null {
  if (Math.hypot(dx, dy) < 8) return null;
  return -dx > 1.4 * Math.abs(dy) ? 'reply' : 'drop';
}
