// Where a tooltip goes: its preferred side, else the opposite, else the side with the most room;
// 10 px from the element (14 px for the rail) and 8 px inside the viewport.
export type Side = 'top' | 'bottom' | 'left' | 'right';
const OPPOSITE: Record<Side, Side> = { top: 'bottom', bottom: 'top', left: 'right', right: 'left' };
const EDGE = 8;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

function at(side: Side, anchor: Box, tip: { width: number; height: number }, gap: number): Box {
  const centreX = anchor.left + anchor.width / 2 - tip.width / 2;
  const centreY = anchor.top + anchor.height / 2 - tip.height / 2;
  if (side === 'top') return { left: centreX, top: anchor.top - gap - tip.height, ...tip };
  if (side === 'bottom') return { left: centreX, top: anchor.top + anchor.height + gap, ...tip };
  if (side === 'left') return { left: anchor.left - gap - tip.width, top: centreY, ...tip };
  return { left: anchor.left + anchor.width + gap, top: centreY, ...tip };
}

/** Whether the side has room; along the side the box is slid inside the viewport instead. */
const fits = (side: Side, box: Box, viewport: { width: number; height: number }) =>
  side === 'top' || side === 'bottom' ? box.top >= EDGE && box.top + box.height <= viewport.height - EDGE : box.left >= EDGE && box.left + box.width <= viewport.width - EDGE;

const room = (side: Side, anchor: Box, viewport: { width: number; height: number }) =>
  side === 'top' ? anchor.top : side === 'bottom' ? viewport.height - anchor.top - anchor.height : side === 'left' ? anchor.left : viewport.width - anchor.left - anchor.width;

const clamp = (box: Box, viewport: { width: number; height: number }): Box => ({
  ...box,
  left: Math.max(EDGE, Math.min(box.left, viewport.width - EDGE - box.width)),
  top: Math.max(EDGE, Math.min(box.top, viewport.height - EDGE - box.height)),
});

const overlaps = (a: Box, b: Box) => a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

/** The box for the tip, or null when every side would cover an open menu or dialog. */
export function placeTooltip(anchor: Box, tip: { width: number; height: number }, preferred: Side, rail: boolean, viewport: { width: number; height: number }, avoid: readonly Box[] = []): { side: Side; box: Box } | null {
  const gap = rail ? 14 : 10;
  const sides: Side[] = [preferred, OPPOSITE[preferred]];
  const rest = (['top', 'bottom', 'left', 'right'] as Side[]).filter((side) => !sides.includes(side)).sort((a, b) => room(b, anchor, viewport) - room(a, anchor, viewport));
  const candidates = [...sides, ...rest].map((side) => ({ side, box: at(side, anchor, tip, gap) }));
  const clear = candidates.filter(({ box }) => !avoid.some((other) => overlaps(clamp(box, viewport), other)));
  const chosen = clear.find(({ side, box }) => fits(side, box, viewport)) ?? clear.find(({ side }) => side === preferred || side === OPPOSITE[preferred]) ?? clear[0];
  return chosen ? { side: chosen.side, box: clamp(chosen.box, viewport) } : null;
}
