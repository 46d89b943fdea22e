// Zooming into one picture: the wheel zooms around the pointer, dragging pans while zoomed, and the
// offsets stay within what keeps the picture covering its frame.
export interface CamZoom {
  scale: number;
  /** Offsets in fractions of the element. */
  x: number;
  y: number;
}

export const AT_REST: CamZoom = { scale: 1, x: 0, y: 0 };
const MAX_SCALE = 4;
const WHEEL_FACTOR = 1.15;

const clampTo = (value: number, limit: number) => Math.min(limit, Math.max(-limit, value));

export function clampZoom({ scale, x, y }: CamZoom): CamZoom {
  const s = Math.min(MAX_SCALE, Math.max(1, scale));
  const limit = (s - 1) / 2;
  return { scale: s, x: clampTo(x, limit), y: clampTo(y, limit) };
}

/** One wheel step at the pointer (fractions of the element); the point under it stays in place. */
export function wheelZoom(zoom: CamZoom, px: number, py: number, zoomIn: boolean): CamZoom {
  const scale = Math.min(MAX_SCALE, Math.max(1, zoomIn ? zoom.scale * WHEEL_FACTOR : zoom.scale / WHEEL_FACTOR));
  if (scale === zoom.scale) return zoom;
  if (scale === 1) return AT_REST;
  const shift = (p: number, offset: number) => (p - 0.5) / scale - ((p - 0.5) / zoom.scale - offset);
  return clampZoom({ scale, x: shift(px, zoom.x), y: shift(py, zoom.y) });
}

/** A drag of (dx, dy) fractions of the element; nothing at rest. */
export function dragZoom(zoom: CamZoom, dx: number, dy: number): CamZoom {
  if (zoom.scale === 1) return zoom;
  return clampZoom({ scale: zoom.scale, x: zoom.x + dx / zoom.scale, y: zoom.y + dy / zoom.scale });
}

export function zoomTransform({ scale, x, y }: CamZoom, mirrored: boolean): string {
  const s = scale.toFixed(4);
  const tx = (mirrored ? -x * 100 : x * 100).toFixed(3);
  return `scale(${mirrored ? `-${s}` : s}, ${s}) translate(${tx}%, ${(y * 100).toFixed(3)}%)`;
}
