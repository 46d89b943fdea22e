// Where a badge tip goes: above its chip when it fits with its gap and arrow, else below; centred
// on the chip inside the viewport, the arrow on the chip's centre but clear of the tip's ends.
import type { Rect } from './placement';

const GAP = 10;
const ARROW = 20;
const EDGE = 8;
const ARROW_END = 12;

export function placeBadgeTip(chip: Rect, tip: { width: number; height: number }, viewport: { width: number; height: number }) {
  const above = chip.top - GAP - ARROW - tip.height >= 0;
  const top = above ? chip.top - GAP - tip.height : chip.top + chip.height + GAP;
  const centre = chip.left + chip.width / 2;
  const left = Math.max(EDGE, Math.min(centre - tip.width / 2, viewport.width - EDGE - tip.width));
  const raw = centre - left;
  const arrowX = tip.width > 2 * ARROW_END ? Math.max(ARROW_END, Math.min(raw, tip.width - ARROW_END)) : tip.width / 2;
  return { left, top, side: above ? ('top' as const) : ('bottom' as const), arrowX };
}
