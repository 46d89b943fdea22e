// The arithmetic of the image cropper: the frame, the picture's scale inside it, how far it may be
// panned, which part of the picture the frame holds and how large the result is.

export const FRAME_MAX = 340;
export const ZOOM_MIN = 1;
export const ZOOM_MAX = 3;
const OUT_SIDE_MAX = 2048;
const OUT_PIXELS_MAX = 4_194_304;

export interface Size {
  width: number;
  height: number;
}

/** The picture's size after the quarter turns. */
export const turnedSize = (natural: Size, turns: number): Size => (turns % 2 === 1 ? { width: natural.height, height: natural.width } : natural);

/** The frame of the crop aspect; with the whole-picture mode offered it spans min(1, aspect) of the dialog. */
export function frameSize(aspect: number, dialogWidth: number, wholeOffered: boolean, square: boolean): Size {
  const shape = square ? 1 : aspect;
  const width = wholeOffered ? Math.min(1, shape) * dialogWidth : Math.min(FRAME_MAX, FRAME_MAX * shape, dialogWidth);
  return { width, height: width / shape };
}

/** The picture's size in the frame at zoom 1: covering it, or fitted inside when shown whole. */
export function fittedSize(natural: Size, turns: number, frame: Size, whole: boolean): Size {
  const turned = turnedSize(natural, turns);
  const scale = (whole ? Math.min : Math.max)(frame.width / turned.width, frame.height / turned.height);
  return { width: turned.width * scale, height: turned.height * scale };
}

const clampAxis = (offset: number, fitted: number, zoom: number, frame: number) => {
  const room = Math.max(0, (fitted * zoom - frame) / 2);
  return Math.min(room, Math.max(-room, offset));
};

/** The pan offset kept so that the picture always covers the frame. */
export function clampOffset(offset: { x: number; y: number }, fitted: Size, zoom: number, frame: Size): { x: number; y: number } {
  return { x: clampAxis(offset.x, fitted.width, zoom, frame.width), y: clampAxis(offset.y, fitted.height, zoom, frame.height) };
}

export const clampZoom = (zoom: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The part of the turned picture that the frame holds, as fractions 0..1. */
export function cropRect(natural: Size, turns: number, frame: Size, fitted: Size, zoom: number, offset: { x: number; y: number }, whole: boolean): Rect {
  if (whole) return { x: 0, y: 0, w: 1, h: 1 };
  const turned = turnedSize(natural, turns);
  const p = (fitted.width / turned.width) * zoom;
  const left = -(frame.width / 2 - (fitted.width * zoom) / 2 + offset.x) / p;
  const top = -(frame.height / 2 - (fitted.height * zoom) / 2 + offset.y) / p;
  // Rounded past float noise, so that a whole side reads as exactly 1.
  const unit = (value: number) => Math.min(1, Math.max(0, Math.round(value * 1e12) / 1e12));
  const x = unit(left / turned.width);
  const y = unit(top / turned.height);
  return { x, y, w: Math.min(1 - x, unit(frame.width / p / turned.width)), h: Math.min(1 - y, unit(frame.height / p / turned.height)) };
}

/** The result's pixel size, or null when it is not one the cropper makes. */
export function outputSize(natural: Size, turns: number, rect: Rect, options: { whole: boolean; freeAspect: boolean; aspect: number; outWidth: number }): Size | null {
  const turned = turnedSize(natural, turns);
  let size: Size;
  if (options.whole) {
    const c = Math.min(1, options.outWidth / Math.max(turned.width, turned.height));
    size = { width: Math.max(1, Math.round(turned.width * rect.w * c)), height: Math.max(1, Math.round(turned.height * rect.h * c)) };
  } else {
    const width = options.freeAspect ? Math.max(1, Math.round(Math.min(options.outWidth, options.outWidth * options.aspect))) : Math.round(options.outWidth);
    size = { width, height: Math.max(1, Math.round(width / options.aspect)) };
  }
  const fits = (side: number) => Number.isInteger(side) && side >= 1 && side <= OUT_SIDE_MAX;
  return fits(size.width) && fits(size.height) && size.width * size.height <= OUT_PIXELS_MAX ? size : null;
}
