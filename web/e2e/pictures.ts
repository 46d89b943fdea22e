// Real, decodable pictures for the browser tests: solid PNGs, PNGs of bands, and moving WebPs.
import type { Page } from 'playwright-core';
import { crc32, deflateSync } from 'node:zlib';

function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, tail]);
}

export function solidPng(width: number, height: number, [r, g, b]: [number, number, number]): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x += 1) row.set([r, g, b], 1 + x * 3);
  const raw = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

/** A decodable PNG of horizontal bands, each [share of the height, colour], top to bottom. */
export function bandsPng(width: number, height: number, bands: readonly [number, [number, number, number]][]): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows: Buffer[] = [];
  let from = 0;
  for (const [share, [r, g, b]] of bands) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x += 1) row.set([r, g, b], 1 + x * 3);
    const to = Math.round((from + share) * height);
    for (let y = Math.round(from * height); y < to; y += 1) rows.push(row);
    from += share;
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('IDAT', deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}

const riff = (type: string, data: Buffer): Buffer => {
  const head = Buffer.alloc(8);
  head.write(type, 0, 'latin1');
  head.writeUInt32LE(data.length, 4);
  return Buffer.concat([head, data, data.length % 2 ? Buffer.alloc(1) : Buffer.alloc(0)]);
};
const le24 = (value: number) => Buffer.from([value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff]);

/** A moving WebP of solid frames: each frame's still bitstream comes from the browser's own encoder. */
export async function movingWebp(page: Page, width: number, height: number, colours: readonly string[]): Promise<Buffer> {
  const stills = await page.evaluate(
    async ({ width, height, colours }) => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext('2d')!;
      const out: number[][] = [];
      for (const colour of colours) {
        context.fillStyle = colour;
        context.fillRect(0, 0, width, height);
        const blob = await new Promise<Blob>((done) => canvas.toBlob((made) => done(made!), 'image/webp', 0.9));
        out.push([...new Uint8Array(await blob.arrayBuffer())]);
      }
      return out;
    },
    { width, height, colours },
  );
  const frames = stills.map((bytes) => {
    const still = Buffer.from(bytes);
    // The frame is the still's alpha and bitstream chunks; its header and colour profile stay out.
    const kept: Buffer[] = [];
    for (let at = 12; at + 8 <= still.length; ) {
      const type = still.toString('latin1', at, at + 4);
      const end = at + 8 + still.readUInt32LE(at + 4) + (still.readUInt32LE(at + 4) % 2);
      if (type === 'ALPH' || type === 'VP8 ' || type === 'VP8L') kept.push(still.subarray(at, end));
      at = end;
    }
    const bitstream = Buffer.concat(kept);
    const placement = Buffer.concat([le24(0), le24(0), le24(width - 1), le24(height - 1), le24(200), Buffer.from([0])]);
    return riff('ANMF', Buffer.concat([placement, bitstream]));
  });
  const vp8x = riff('VP8X', Buffer.concat([Buffer.from([0x02, 0, 0, 0]), le24(width - 1), le24(height - 1)]));
  const anim = riff('ANIM', Buffer.from([0, 0, 0, 0, 0, 0]));
  const body = Buffer.concat([Buffer.from('WEBP', 'latin1'), vp8x, anim, ...frames]);
  const head = Buffer.alloc(8);
  head.write('RIFF', 0, 'latin1');
  head.writeUInt32LE(body.length, 4);
  return Buffer.concat([head, body]);
}
