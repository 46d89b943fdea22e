// Small pictures the stand-in draws itself: PNG squares of one colour with a lighter diagonal band,
// for stickers and GIF stills. No image library is needed for so little.
import { deflateSync } from 'node:zlib';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A width × height PNG in the colour [r, g, b] with a band of a lighter shade across it. */
export function drawPng(width, height, [r, g, b]) {
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x += 1) {
      const band = Math.abs(x - y * (width / height)) < width / 6;
      const lift = band ? 70 : 0;
      row.writeUInt8(Math.min(255, r + lift), 1 + x * 3);
      row.writeUInt8(Math.min(255, g + lift), 2 + x * 3);
      row.writeUInt8(Math.min(255, b + lift), 3 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.writeUInt8(8, 8);
  header.writeUInt8(2, 9);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header), chunk('IDAT', deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}

/** A colour picked from a text, so that the same name always draws the same picture. */
export function colourOf(text) {
  let h = 0;
  for (const char of String(text)) h = (h * 31 + char.codePointAt(0)) >>> 0;
  return [40 + (h % 160), 40 + ((h >>> 8) % 160), 40 + ((h >>> 16) % 160)];
}
