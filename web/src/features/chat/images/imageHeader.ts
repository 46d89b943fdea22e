// A picture's pixel size and whether it moves, read from its first bytes without decoding it:
// PNG, GIF, WebP (lossy, lossless and extended) and JPEG.

/** How much of a file the readers look at, unless a JPEG's frame header lies further in. */
export const HEADER_BYTES = 256 * 1024;

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];

const ascii = (bytes: Uint8Array, at: number, length: number) =>
  at + length <= bytes.length ? String.fromCharCode(...bytes.subarray(at, at + length)) : '';
const u16be = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const u16le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);
const u24le = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
const u32be = (b: Uint8Array, at: number) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;
const u32le = (b: Uint8Array, at: number) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;

export const isPng = (b: Uint8Array) => b.length >= 8 && PNG_SIGNATURE.every((value, i) => b[i] === value);
export const isGif = (b: Uint8Array) => ascii(b, 0, 6) === 'GIF87a' || ascii(b, 0, 6) === 'GIF89a';
export const isWebp = (b: Uint8Array) => ascii(b, 0, 4) === 'RIFF' && ascii(b, 8, 4) === 'WEBP';
export const isJpeg = (b: Uint8Array) => b.length >= 2 && b[0] === 0xff && b[1] === 0xd8;

const STANDALONE = (marker: number) => marker === 0xd8 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7);
const START_OF_FRAME = (marker: number) =>
  marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

/** A JPEG's size; 'further' when the bytes end before its frame header. */
function jpegSize(b: Uint8Array): [number, number] | 'further' | null {
  let at = 2;
  while (at < b.length) {
    if (b[at] !== 0xff) return null;
    while (at < b.length && b[at] === 0xff) at += 1; // fill bytes
    if (at >= b.length) return 'further';
    const marker = b[at];
    at += 1;
    if (STANDALONE(marker)) continue;
    if (marker === 0xda || marker === 0xd9) return null;
    if (at + 2 > b.length) return 'further';
    const length = u16be(b, at);
    if (length < 2) return null;
    if (START_OF_FRAME(marker)) {
      if (at + 7 > b.length) return 'further';
      return [u16be(b, at + 5), u16be(b, at + 3)];
    }
    at += length;
  }
  return 'further';
}

/** [width, height] from the header, 'further' for a JPEG whose frame header needs more bytes. */
export function sizeFromHeader(b: Uint8Array): [number, number] | 'further' | null {
  if (isPng(b)) return ascii(b, 12, 4) === 'IHDR' && b.length >= 24 ? [u32be(b, 16), u32be(b, 20)] : null;
  if (isGif(b)) return b.length >= 10 ? [u16le(b, 6), u16le(b, 8)] : null;
  if (isWebp(b)) {
    const chunk = ascii(b, 12, 4);
    if (chunk === 'VP8X' && b.length >= 30) return [1 + u24le(b, 24), 1 + u24le(b, 27)];
    if (chunk === 'VP8 ' && b.length >= 30 && b[23] === 0x9d && b[24] === 0x01 && b[25] === 0x2a)
      return [u16le(b, 26) & 0x3fff, u16le(b, 28) & 0x3fff];
    if (chunk === 'VP8L' && b.length >= 25 && b[20] === 0x2f) {
      const bits = u32le(b, 21);
      return [1 + (bits & 0x3fff), 1 + ((bits >>> 14) & 0x3fff)];
    }
    return null;
  }
  if (isJpeg(b)) return jpegSize(b);
  return null;
}

/** A GIF with more than one image, blocks and extensions walked properly. */
function gifFrames(b: Uint8Array, stopAfter: number): number {
  let at = 13;
  if (b[10] & 0x80) at += 3 * (1 << ((b[10] & 0x07) + 1));
  let frames = 0;
  const skipSubBlocks = () => {
    while (at < b.length && b[at] !== 0) at += b[at] + 1;
    at += 1;
  };
  while (at < b.length && frames < stopAfter) {
    const block = b[at];
    if (block === 0x3b) break;
    if (block === 0x21) {
      at += 2;
      skipSubBlocks();
    } else if (block === 0x2c) {
      frames += 1;
      const packed = b[at + 9];
      at += 10;
      if (packed & 0x80) at += 3 * (1 << ((packed & 0x07) + 1));
      at += 1; // LZW minimum code size
      skipSubBlocks();
    } else {
      break;
    }
  }
  return frames;
}

/** PNG chunks seen before the first IDAT: acTL (an animation), and whether IDAT came at all. */
export function pngChunks(b: Uint8Array): { actl: boolean; idat: boolean } {
  let at = 8;
  while (at + 8 <= b.length) {
    const type = ascii(b, at + 4, 4);
    if (type === 'acTL') return { actl: true, idat: false };
    if (type === 'IDAT') return { actl: false, idat: true };
    at += 12 + u32be(b, at);
  }
  return { actl: false, idat: false };
}

/** A moving picture: an extended WebP with its animation flag, a GIF of two or more images, or an APNG. */
export function isAnimated(b: Uint8Array): boolean {
  if (isWebp(b)) return ascii(b, 12, 4) === 'VP8X' && (b[20] & 0x02) !== 0;
  if (isGif(b)) return gifFrames(b, 2) > 1;
  if (isPng(b)) return pngChunks(b).actl;
  return false;
}

export const isApng = (b: Uint8Array) => isPng(b) && pngChunks(b).actl;

/** The first bytes of a file; the whole file when a JPEG's frame header lies beyond them. */
export async function headerBytes(file: Blob): Promise<Uint8Array> {
  return new Uint8Array(await file.slice(0, HEADER_BYTES).arrayBuffer());
}

export async function readImageSize(file: Blob): Promise<[number, number] | null> {
  const head = await headerBytes(file);
  const size = sizeFromHeader(head);
  if (size !== 'further') return size;
  if (file.size <= head.length) return null;
  const whole = sizeFromHeader(new Uint8Array(await file.arrayBuffer()));
  return whole === 'further' ? null : whole;
}
