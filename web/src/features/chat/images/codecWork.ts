// What the codec worker does, written once for the worker and for the page that has none: decode a
// picture, turn it into a small background WebP, paint a built-in background or scene, draw a poster.
import { BACKGROUNDS, paintBackground, type BackgroundId } from './backgrounds';
import { isPhotoId, paintPhoto } from './photoScenes';
import { orientedBitmap } from '../../../shared/pictureBitmap';

export const OUTPUT_WIDTH = 1280;
export const OUTPUT_HEIGHT = 720;
const DECODE_LIMIT = 64 * 1024 * 1024;
const ENCODE_LIMIT = 300 * 1024;
const QUALITIES = [0.86, 0.72, 0.55, 0.35, 0.2, 0.1];

export const TOO_LARGE = 'Картинка слишком велика: предел декодирования 64 МБ.';
export const NOT_SMALL_ENOUGH = 'Не удалось уменьшить картинку до 300 КБ. Выберите другую.';
export const NO_CANVAS = 'Не удалось подготовить картинку.';

export type CodecRequest = { type: 'decode'; file: Blob } | { type: 'encode'; file: Blob } | { type: 'draw'; id: string; seed: string } | { type: 'photo'; id: string };
export type CodecReply = { result: ImageBitmap | Blob } | { error: string } | { unsupported: true };

/** A canvas that can hand out its picture as a Blob. */
export interface Surface {
  context: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  toBlob(type: string, quality?: number): Promise<Blob | null>;
  release(): void;
}
export type SurfaceMaker = ((width: number, height: number) => Surface) | null;

export async function decodePicture(file: Blob): Promise<ImageBitmap> {
  const bitmap = await orientedBitmap(file);
  if (!bitmap.width || !bitmap.height || bitmap.width * bitmap.height * 4 > DECODE_LIMIT) {
    bitmap.close();
    throw new Error(TOO_LARGE);
  }
  return bitmap;
}

async function encodeBackground(file: Blob, makeSurface: Exclude<SurfaceMaker, null>): Promise<Blob> {
  const bitmap = await decodePicture(file);
  const surface = makeSurface(OUTPUT_WIDTH, OUTPUT_HEIGHT);
  try {
    const ctx = surface.context;
    if (!ctx) throw new Error(NO_CANVAS);
    const scale = Math.max(OUTPUT_WIDTH / bitmap.width, OUTPUT_HEIGHT / bitmap.height);
    const width = bitmap.width * scale;
    const height = bitmap.height * scale;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, OUTPUT_WIDTH, OUTPUT_HEIGHT);
    ctx.drawImage(bitmap, (OUTPUT_WIDTH - width) / 2, (OUTPUT_HEIGHT - height) / 2, width, height);
    for (const quality of QUALITIES) {
      const blob = await surface.toBlob('image/webp', quality);
      if (blob?.type === 'image/webp' && blob.size <= ENCODE_LIMIT) return blob;
    }
    throw new Error(NOT_SMALL_ENOUGH);
  } finally {
    bitmap.close();
    surface.release();
  }
}

type Painter = (ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D) => void;

/** A built-in picture at the output size as a PNG; none to paint (an unknown id) fails as a canvas would. */
async function paintPng(paint: Painter | null, makeSurface: Exclude<SurfaceMaker, null>): Promise<Blob> {
  if (!paint) throw new Error(NO_CANVAS);
  const surface = makeSurface(OUTPUT_WIDTH, OUTPUT_HEIGHT);
  try {
    if (!surface.context) throw new Error(NO_CANVAS);
    paint(surface.context);
    const blob = await surface.toBlob('image/png');
    if (!blob) throw new Error(NO_CANVAS);
    return blob;
  } finally {
    surface.release();
  }
}

function painterOf(request: Extract<CodecRequest, { type: 'draw' | 'photo' }>): Painter | null {
  const { id } = request;
  if (request.type === 'photo') return isPhotoId(id) ? (ctx) => paintPhoto(ctx, OUTPUT_WIDTH, OUTPUT_HEIGHT, id) : null;
  return Object.prototype.hasOwnProperty.call(BACKGROUNDS, id) ? (ctx) => paintBackground(ctx, OUTPUT_WIDTH, OUTPUT_HEIGHT, id as BackgroundId, request.seed) : null;
}

/** One request; any type other than decode, draw and photo is an encode. */
export async function serveCodec(request: CodecRequest, makeSurface: SurfaceMaker): Promise<CodecReply> {
  try {
    if (request.type === 'decode') return { result: await decodePicture(request.file) };
    if (!makeSurface) return { unsupported: true };
    if (request.type === 'draw' || request.type === 'photo') return { result: await paintPng(painterOf(request), makeSurface) };
    return { result: await encodeBackground(request.file, makeSurface) };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}

/** An offscreen canvas where the engine has one that makes Blobs. */
export function offscreenSurface(): SurfaceMaker {
  if (typeof OffscreenCanvas === 'undefined' || typeof OffscreenCanvas.prototype.convertToBlob !== 'function') return null;
  return (width, height) => {
    const canvas = new OffscreenCanvas(width, height);
    return {
      context: canvas.getContext('2d', { alpha: false }),
      toBlob: (type, quality) => canvas.convertToBlob({ type, quality }).catch(() => null),
      release: () => {
        canvas.width = 0;
        canvas.height = 0;
      },
    };
  };
}

/** A poster of a decoded picture with its longer side at most `maxSide`. */
export async function drawPoster(picture: ImageBitmap, maxSide: number, quality: number, makeSurface: Exclude<SurfaceMaker, null>): Promise<Blob> {
  const scale = Math.min(1, maxSide / Math.max(picture.width, picture.height));
  const width = Math.max(1, Math.round(picture.width * scale));
  const height = Math.max(1, Math.round(picture.height * scale));
  const surface = makeSurface(width, height);
  try {
    if (!surface.context) throw new Error(NO_CANVAS);
    surface.context.drawImage(picture, 0, 0, width, height);
    const blob = await surface.toBlob('image/webp', quality);
    if (!blob) throw new Error(NO_CANVAS);
    return blob;
  } finally {
    surface.release();
  }
}
