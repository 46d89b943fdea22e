// The geometry of one overlay scrollbar thumb along one axis.
const INSET = 4;
const MIN_THUMB = 28;

export interface Thumb {
  offset: number;
  length: number;
  /** Pixels of scrolling per pixel the thumb is dragged. */
  ratio: number;
}

/** Null when the content does not really overflow or the track is too short for a thumb. */
export function thumbOf(view: number, content: number, scrolled: number, endInset = 0): Thumb | null {
  const track = view - 2 * INSET - endInset;
  if (content - view <= 1 || track < MIN_THUMB) return null;
  const length = Math.max(MIN_THUMB, (view / content) * track);
  const travel = track - length;
  const range = content - view;
  const offset = INSET + (travel <= 0 ? 0 : (Math.min(Math.max(scrolled, 0), range) / range) * travel);
  return { offset, length, ratio: travel <= 0 ? 0 : range / travel };
}
