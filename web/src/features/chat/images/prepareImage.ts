// Getting a picture ready for the editor or an upload: its header is checked before anything is
// decoded, then a still poster (WebP) is drawn from it at a bounded size. One preparation at a
// time in the page.
import { headerBytes, isAnimated, isApng, isPng, pngChunks, readImageSize } from './imageHeader';

export const PREPARE_LIMIT_BYTES = 40 * 1024 * 1024;
const MAX_SIDE = 16384;
const MAX_PIXELS = 16_000_000;
const POSTER_SIDE = 1600;
const PREVIEW_SIDE = 512;
const PREVIEW_LIMIT_BYTES = 1024 * 1024;
const POSTER_QUALITY = 0.9;

export interface PreparedImage {
  poster: File;
  original: File;
  animated: boolean;
  apng: boolean;
  width: number;
  height: number;
}

export type PrepareOutcome = PreparedImage | 'busy' | 'unsupported' | 'preview-limit' | null;

/** What decodes and encodes pictures: the codec worker, or the page itself. */
export interface PictureCodec {
  decode(file: Blob): Promise<{ width: number; height: number; close(): void }>;
  /** The decoded picture scaled so that its longer side is at most `maxSide`, as WebP when the engine makes it. */
  poster(picture: { width: number; height: number }, maxSide: number, quality: number): Promise<Blob>;
}

export interface PrepareOptions {
  maxBytes: number;
  previewOnly?: boolean;
}

let running = false;

const fits = (width: number, height: number) =>
  width >= 1 && height >= 1 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;

export async function prepareImage(
  file: File,
  isCurrent: () => boolean,
  { maxBytes, previewOnly = false }: PrepareOptions,
  codec: PictureCodec | null,
): Promise<PrepareOutcome> {
  if (running) return 'busy';
  if (!codec) return 'unsupported';
  if (file.size < 1 || file.size > Math.min(maxBytes, PREPARE_LIMIT_BYTES)) return null;
  running = true;
  let picture: Awaited<ReturnType<PictureCodec['decode']>> | null = null;
  try {
    const head = await headerBytes(file);
    const size = await readImageSize(file);
    if (!isCurrent()) return null;
    if (!size || !fits(size[0], size[1])) return 'unsupported';
    if (isPng(head)) {
      const chunks = pngChunks(head);
      if (!chunks.idat && !chunks.actl) return 'unsupported';
    }
    picture = await codec.decode(file);
    if (!isCurrent()) return null;
    if (!fits(picture.width, picture.height)) return 'unsupported';
    const poster = await codec.poster(picture, previewOnly ? PREVIEW_SIDE : POSTER_SIDE, POSTER_QUALITY);
    if (!isCurrent()) return null;
    if (poster.type !== 'image/webp') return 'unsupported';
    if (previewOnly && poster.size > PREVIEW_LIMIT_BYTES) return 'preview-limit';
    if (!previewOnly && poster.size > maxBytes) return null;
    return {
      poster: new File([poster], 'editor-preview.webp', { type: 'image/webp' }),
      original: file,
      animated: isAnimated(head),
      apng: isApng(head),
      width: picture.width,
      height: picture.height,
    };
  } catch {
    return null;
  } finally {
    picture?.close();
    running = false;
  }
}
