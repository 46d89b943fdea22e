// The finger's path over a drawer: where a drag may start, the rubber band beyond the ends, and
// whether the release opens or closes it.
export const EDGE_PX = 24;
export const DECIDE_PX = 6;
const RUBBER = 0.32;
const FLICK_PX_PER_MS = 0.35;

export type Side = 'left' | 'right';

export const mayStart = (side: Side, open: boolean, x: number, viewport: number): boolean =>
  open || (side === 'left' ? x <= EDGE_PX : x >= viewport - EDGE_PX);

/** The open fraction (0..1 inside, beyond with the rubber band) for a drag of dx from the start. */
export function openFraction(side: Side, wasOpen: boolean, dx: number, width: number): number {
  const signed = side === 'left' ? dx : -dx;
  const raw = (wasOpen ? 1 : 0) + signed / width;
  if (raw > 1) return 1 + (raw - 1) * RUBBER;
  if (raw < 0) return raw * RUBBER;
  return raw;
}

/** Release: a fast flick decides by its direction, else more than half out opens. */
export function opensOnRelease(side: Side, fraction: number, velocityX: number): boolean {
  const outward = side === 'left' ? velocityX : -velocityX;
  if (Math.abs(velocityX) > FLICK_PX_PER_MS) return outward > 0;
  return fraction > 0.5;
}
