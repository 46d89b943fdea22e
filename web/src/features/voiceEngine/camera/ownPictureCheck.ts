// An own background picture judged by its first 256 KiB, before anything decodes it: a still JPEG,
// PNG or WebP of at most 10 MB whose header gives a size the decoder may take.
import { HEADER_BYTES, isAnimated, isJpeg, isPng, isWebp, sizeFromHeader } from '../../chat';

export const MAX_FILE_BYTES = 10 * 1024 * 1024;
export const MAX_SIDE = 8192;
export const MAX_DECODED_BYTES = 64 * 1024 * 1024;

export const NOT_A_PICTURE = 'Выберите JPG, PNG или WebP.';
export const TOO_BIG_FILE = 'Картинка больше 10 МБ. Выберите файл поменьше.';
export const EMPTY = 'Этот файл пуст. Выберите другую картинку.';
export const MOVING = 'Выберите неподвижную картинку.';
export const UNREADABLE = 'Не удалось прочитать сигнатуру и размеры JPG, PNG или WebP.';
export const TOO_LARGE = 'Картинка слишком велика: декодирование допускает до 64 МБ (16 мегапикселей), сторона до 8192.';

const TYPES = ['image/jpeg', 'image/png', 'image/webp'];

export class PictureRefusal extends Error {
  constructor(text: string) {
    super(text);
    this.name = 'PictureRefusal';
  }
}

const u32be = (b: Uint8Array, at: number) => ((b[at]! << 24) | (b[at + 1]! << 16) | (b[at + 2]! << 8) | b[at + 3]!) >>> 0;
const u32le = (b: Uint8Array, at: number) => (b[at]! | (b[at + 1]! << 8) | (b[at + 2]! << 16) | (b[at + 3]! << 24)) >>> 0;

/** A header that contradicts itself or the file: a PNG header chunk not of its fixed length, a WebP longer than its file. */
function headerLies(head: Uint8Array, fileSize: number): boolean {
  if (isPng(head)) return head.length < 16 || u32be(head, 8) !== 13;
  if (isWebp(head)) return head.length < 8 || u32le(head, 4) + 8 > fileSize;
  return false;
}

/** The picture's size, or a refusal with the user's text; nothing is decoded. */
export async function checkOwnPicture(file: Blob): Promise<{ width: number; height: number }> {
  if (file.type && !TYPES.includes(file.type)) throw new PictureRefusal(NOT_A_PICTURE);
  if (file.size === 0) throw new PictureRefusal(EMPTY);
  if (file.size > MAX_FILE_BYTES) throw new PictureRefusal(TOO_BIG_FILE);
  const head = new Uint8Array(await file.slice(0, HEADER_BYTES).arrayBuffer());
  if (!isPng(head) && !isJpeg(head) && !isWebp(head)) throw new PictureRefusal(NOT_A_PICTURE);
  if (isAnimated(head)) throw new PictureRefusal(MOVING);
  const size = sizeFromHeader(head);
  if (size === null || size === 'further' || headerLies(head, file.size)) throw new PictureRefusal(UNREADABLE);
  const [width, height] = size;
  if (!(width >= 1 && height >= 1)) throw new PictureRefusal(UNREADABLE);
  // Sides first, then the product in doubles: no 32-bit product can wrap a huge picture into a small one.
  if (width > MAX_SIDE || height > MAX_SIDE || width * height * 4 > MAX_DECODED_BYTES) throw new PictureRefusal(TOO_LARGE);
  return { width, height };
}
