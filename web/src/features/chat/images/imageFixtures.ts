// Small picture headers for tests: only the bytes the readers look at.
const bytes = (...parts: (number[] | string | Uint8Array)[]) => {
  const list: number[] = [];
  for (const part of parts) {
    if (typeof part === 'string') for (const c of part) list.push(c.charCodeAt(0));
    else list.push(...part);
  }
  return new Uint8Array(list);
};
const be32 = (v: number) => [(v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];
const le16 = (v: number) => [v & 255, (v >>> 8) & 255];
const le24 = (v: number) => [v & 255, (v >>> 8) & 255, (v >>> 16) & 255];
const le32 = (v: number) => [...le16(v & 0xffff), ...le16(v >>> 16)];
const chunk = (type: string, data: number[] = []) => bytes(be32(data.length), type, data, [0, 0, 0, 0]);

export function png(width: number, height: number, { animated = false, idat = true } = {}): Uint8Array {
  const ihdr = chunk('IHDR', [...be32(width), ...be32(height), 8, 6, 0, 0, 0]);
  return bytes([137, 80, 78, 71, 13, 10, 26, 10], ihdr, animated ? chunk('acTL', [0, 0, 0, 2, 0, 0, 0, 0]) : [], idat ? chunk('IDAT', [0]) : [], chunk('IEND'));
}

export function gif(width: number, height: number, frames: number): Uint8Array {
  const image = [0x2c, 0, 0, 0, 0, ...le16(width), ...le16(height), 0, 2, 2, 0x4c, 0x01, 0];
  const control = [0x21, 0xf9, 4, 0, 10, 0, 0, 0];
  const all: number[] = [];
  for (let i = 0; i < frames; i += 1) all.push(...control, ...image);
  // A global colour table of two entries, an application extension, the images, the trailer.
  return bytes('GIF89a', [...le16(width), ...le16(height), 0x80, 0, 0], [0, 0, 0, 255, 255, 255], [0x21, 0xff, 11], 'NETSCAPE2.0', [3, 1, 0, 0, 0], all, [0x3b]);
}

export function webpLossy(width: number, height: number): Uint8Array {
  return bytes('RIFF', le32(30), 'WEBPVP8 ', le32(18), [0x10, 0x02, 0x00, 0x9d, 0x01, 0x2a], le16(width), le16(height), [0, 0, 0, 0]);
}

export function webpLossless(width: number, height: number): Uint8Array {
  const bits = ((width - 1) & 0x3fff) | (((height - 1) & 0x3fff) << 14);
  return bytes('RIFF', le32(26), 'WEBPVP8L', le32(5), [0x2f], le32(bits >>> 0), [0, 0, 0, 0]);
}

export function webpExtended(width: number, height: number, animated: boolean): Uint8Array {
  return bytes('RIFF', le32(30), 'WEBPVP8X', le32(10), [animated ? 0x12 : 0x10, 0, 0, 0], le24(width - 1), le24(height - 1), [0, 0]);
}

/** A JPEG whose frame header comes after `appBytes` of EXIF and other application segments. */
export function jpeg(width: number, height: number, appBytes = 0): Uint8Array {
  const segments: number[][] = [];
  for (let left = appBytes; left > 0; ) {
    const size = Math.min(left, 65533);
    segments.push([0xff, 0xe1, ((size + 2) >>> 8) & 255, (size + 2) & 255, ...new Array<number>(size).fill(0x45)]);
    left -= size;
  }
  const head = new Uint8Array([0xff, 0xd8]);
  const frame = bytes([0xff, 0xff, 0xc2, 0, 11, 8], [(height >>> 8) & 255, height & 255, (width >>> 8) & 255, width & 255], [1, 1, 0x11, 0], [0xff, 0xda, 0, 2]);
  const parts = [head, ...segments.map((s) => Uint8Array.from(s)), frame];
  const out = new Uint8Array(parts.reduce((sum, p) => sum + p.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
