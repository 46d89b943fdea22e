// The thumbnail workshop's reply: u32 count, then per entry u32 id length, the id in UTF-8,
// u32 width, u32 height, u32 byte count and BGRA pixels; all little-endian.
export interface SourceThumbnail {
  id: string;
  ширина: number;
  высота: number;
  /** A view into the reply, not a copy. */
  байты: Uint8Array;
}

const decoder = new TextDecoder();

export function readThumbnails(reply: ArrayBuffer): SourceThumbnail[] {
  if (reply.byteLength < 4) return [];
  const view = new DataView(reply);
  const count = view.getUint32(0, true);
  const kept: SourceThumbnail[] = [];
  let at = 4;
  for (let index = 0; index < count; index += 1) {
    if (at + 4 > reply.byteLength) break;
    const idLength = view.getUint32(at, true);
    // Lengths are compared against what is left of the reply, never summed past it.
    if (idLength + 12 > reply.byteLength - at - 4) break;
    const id = decoder.decode(new Uint8Array(reply, at + 4, idLength));
    at += 4 + idLength;
    const width = view.getUint32(at, true);
    const height = view.getUint32(at + 4, true);
    const bytes = view.getUint32(at + 8, true);
    at += 12;
    if (bytes > reply.byteLength - at) break;
    if (width > 0 && height > 0 && bytes === width * height * 4) kept.push({ id, ширина: width, высота: height, байты: new Uint8Array(reply, at, bytes) });
    at += bytes;
  }
  return kept;
}
