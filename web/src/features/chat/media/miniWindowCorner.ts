// The corners of the mini window: where a dropped window settles, and the order the corner button walks.
export type Corner = 'br' | 'bl' | 'tl' | 'tr';

export const NEXT_CORNER: Record<Corner, Corner> = { br: 'bl', bl: 'tl', tl: 'tr', tr: 'br' };

/** The quadrant of the page that holds the point. */
export function cornerOfPoint(x: number, y: number, width: number, height: number): Corner {
  const top = y < height / 2;
  const left = x < width / 2;
  return `${top ? 't' : 'b'}${left ? 'l' : 'r'}` as Corner;
}
