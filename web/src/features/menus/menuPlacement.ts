// Where a menu and its submenu go, and where their opening animation grows from.
import type { Rect } from '../../kit/placement';

export interface Viewport {
  width: number;
  height: number;
}

export interface MenuPlace {
  left: number;
  top: number;
  maxHeight: number | null;
  origin: string;
}

const EDGE = 8;
const POINT_GAP = 2;
const ANCHOR_GAP = 6;
const SUB_LIFT = 6;

export type Side = 'низ' | 'верх';
export type Edge = 'начало' | 'конец';

/** Prefer right of the point, then left; below, then above; 8 px from the edges. */
export function placeAtPoint(x: number, y: number, width: number, height: number, viewport: Viewport): MenuPlace {
  const left = x + POINT_GAP + width <= viewport.width - EDGE ? x + POINT_GAP : Math.max(EDGE, x - POINT_GAP - width);
  const tall = height > viewport.height - 2 * EDGE;
  const top = tall ? EDGE : y + POINT_GAP + height <= viewport.height - EDGE ? y + POINT_GAP : Math.max(EDGE, y - POINT_GAP - height);
  return { left, top, maxHeight: tall ? viewport.height - 2 * EDGE : null, origin: `${x - left}px ${y - top}px` };
}

/** Under the anchor when it fits (over it for `верх`), else the other side, else the roomier one. */
export function placeAtAnchor(anchor: Rect, width: number, height: number, viewport: Viewport, side: Side = 'низ', edge: Edge = 'начало'): MenuPlace {
  const below = viewport.height - EDGE - (anchor.top + anchor.height + ANCHOR_GAP);
  const above = anchor.top - ANCHOR_GAP - EDGE;
  const fitsBelow = height <= below;
  const fitsAbove = height <= above;
  const down = side === 'низ' ? fitsBelow || (!fitsAbove && below >= above) : !(fitsAbove || (!fitsBelow && above >= below));
  const start = edge === 'начало' ? anchor.left : anchor.left + anchor.width - width;
  const left = Math.max(EDGE, Math.min(start, viewport.width - EDGE - width));
  const originX = `${Math.round(anchor.left + anchor.width / 2 - left)}px`;
  if (height > viewport.height - 2 * EDGE) return { left, top: EDGE, maxHeight: viewport.height - 2 * EDGE, origin: `${originX} 0px` };
  const top = down ? Math.min(anchor.top + anchor.height + ANCHOR_GAP, viewport.height - EDGE - height) : Math.max(EDGE, anchor.top - ANCHOR_GAP - height);
  return { left, top, maxHeight: null, origin: `${originX} ${down ? '0px' : `${height}px`}` };
}

/** Right of its row, or left when it does not fit; its top 6 px above the row, kept 8 px inside. */
export function placeSubmenu(row: Rect, width: number, height: number, viewport: Viewport): { left: number; top: number; right: boolean } {
  const right = row.left + row.width + width <= viewport.width - EDGE;
  const left = right ? row.left + row.width : Math.max(EDGE, row.left - width);
  const top = Math.max(EDGE, Math.min(row.top - SUB_LIFT, viewport.height - EDGE - height));
  return { left, top, right };
}

const AIM_SLACK = 6;

function sign(ax: number, ay: number, bx: number, by: number, cx: number, cy: number): number {
  return (ax - cx) * (by - cy) - (bx - cx) * (ay - cy);
}

/**
 * Whether the pointer still heads for the open submenu: inside the triangle between the point
 * where it left the row and the submenu's near edge, widened 6 px above and below.
 */
export function aimsAtSubmenu(leave: { x: number; y: number }, submenu: Rect, right: boolean, point: { x: number; y: number }): boolean {
  const edgeX = right ? submenu.left : submenu.left + submenu.width;
  const top = submenu.top - AIM_SLACK;
  const bottom = submenu.top + submenu.height + AIM_SLACK;
  const d1 = sign(point.x, point.y, leave.x, leave.y, edgeX, top);
  const d2 = sign(point.x, point.y, edgeX, top, edgeX, bottom);
  const d3 = sign(point.x, point.y, edgeX, bottom, leave.x, leave.y);
  const negative = d1 < 0 || d2 < 0 || d3 < 0;
  const positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}
