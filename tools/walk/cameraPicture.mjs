// The walk's camera: a person (the astronaut portrait of the web's segmenter journey) on a plain
// grey room, a fine checkerboard drawn over all of it, written as a Y4M file for the engines' fake
// capture. The checkerboard is what a blur takes away and a sharp person keeps, so the pictures a
// peer receives can be told apart by their fine detail: `BORDER` is room in every frame, `CENTRE`
// the person's chest.
import { readFileSync, writeFileSync } from 'node:fs';
import { crc32, deflateSync } from 'node:zlib';
import jpeg from '../stand-room/node_modules/jpeg-js/index.js';

export const WIDTH = 320;
export const HEIGHT = 180;
const FPS = 15;
const SQUARE = 4;
const CHECKER = 40;
const ROOM = 128;
// The portrait, scaled to the frame's height, stands here.
const PERSON_LEFT = 70;

/** Boxes of the frame as [left, top, right, bottom), in pixels. */
export const BORDER = [
  [0, 0, 56, HEIGHT],
  [WIDTH - 56, 0, WIDTH, HEIGHT],
];
export const CENTRE = [[118, 70, 166, 118]];

const PORTRAIT = new URL('../../web/e2e/segmenter/astronaut.jpg', import.meta.url);

/** The frame as RGB bytes, row by row. */
export function cameraRgb() {
  const portrait = jpeg.decode(readFileSync(PORTRAIT), { useTArray: true, formatAsRGBA: true });
  const side = HEIGHT;
  const rgb = new Uint8Array(WIDTH * HEIGHT * 3);
  for (let y = 0; y < HEIGHT; y += 1)
    for (let x = 0; x < WIDTH; x += 1) {
      const at = (y * WIDTH + x) * 3;
      const px = x - PERSON_LEFT;
      let colour = [ROOM, ROOM, ROOM];
      if (px >= 0 && px < side) {
        // The mean of the portrait's pixels under this one.
        const x0 = Math.floor((px * portrait.width) / side);
        const x1 = Math.max(x0 + 1, Math.floor(((px + 1) * portrait.width) / side));
        const y0 = Math.floor((y * portrait.height) / side);
        const y1 = Math.max(y0 + 1, Math.floor(((y + 1) * portrait.height) / side));
        colour = [0, 0, 0];
        for (let sy = y0; sy < y1; sy += 1)
          for (let sx = x0; sx < x1; sx += 1) for (let c = 0; c < 3; c += 1) colour[c] += portrait.data[(sy * portrait.width + sx) * 4 + c];
        colour = colour.map((sum) => sum / ((x1 - x0) * (y1 - y0)));
      }
      const sign = (Math.floor(x / SQUARE) + Math.floor(y / SQUARE)) % 2 === 0 ? 1 : -1;
      for (let c = 0; c < 3; c += 1) rgb[at + c] = Math.max(0, Math.min(255, Math.round(colour[c] + sign * CHECKER)));
    }
  return rgb;
}

/** Writes the camera as a second of still frames (the capture loops it) in Y4M, 4:2:0, BT.601. */
export function writeCameraFile(path) {
  const rgb = cameraRgb();
  const luma = new Uint8Array(WIDTH * HEIGHT);
  const u = new Uint8Array((WIDTH / 2) * (HEIGHT / 2));
  const v = new Uint8Array(u.length);
  for (let i = 0; i < luma.length; i += 1) {
    const [r, g, b] = rgb.subarray(i * 3, i * 3 + 3);
    luma[i] = Math.round(16 + 0.257 * r + 0.504 * g + 0.098 * b);
  }
  for (let y = 0; y < HEIGHT / 2; y += 1)
    for (let x = 0; x < WIDTH / 2; x += 1) {
      let [r, g, b] = [0, 0, 0];
      for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
        const at = ((y * 2 + dy) * WIDTH + x * 2 + dx) * 3;
        r += rgb[at] / 4;
        g += rgb[at + 1] / 4;
        b += rgb[at + 2] / 4;
      }
      u[y * (WIDTH / 2) + x] = Math.round(128 - 0.148 * r - 0.291 * g + 0.439 * b);
      v[y * (WIDTH / 2) + x] = Math.round(128 + 0.439 * r - 0.368 * g - 0.071 * b);
    }
  const frame = Buffer.concat([Buffer.from('FRAME\n'), luma, u, v]);
  writeFileSync(path, Buffer.concat([Buffer.from(`YUV4MPEG2 W${WIDTH} H${HEIGHT} F${FPS}:1 Ip A1:1 C420\n`), ...Array.from({ length: FPS }, () => frame)]));
}

// The own background the walk adds: one plain colour, far from the room's grey and the person's.
export const OWN_COLOUR = [40, 170, 230];

/** Writes a plain PNG of `OWN_COLOUR`. */
export function writeOwnBackground(path) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(640, 0);
  header.writeUInt32BE(360, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array.from({ length: 640 }, () => OWN_COLOUR).flat())]);
  const rows = Buffer.concat(Array.from({ length: 360 }, () => row));
  writeFileSync(path, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]));
}
