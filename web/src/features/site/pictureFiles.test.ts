// The site's pictures decode as what their names and the pages say they are.
import { deflateSync, inflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { icoOf, pictureFiles, pngOf, webpOf } from './pictureFiles';
import { OBJECT_SIZES } from './LandingScenes';

const files = pictureFiles((raw) => deflateSync(raw));
const ascii = (bytes: Uint8Array, from: number, n: number) => String.fromCharCode(...bytes.subarray(from, from + n));
const u32 = (bytes: Uint8Array, at: number) => new DataView(bytes.buffer, bytes.byteOffset).getUint32(at, true);

/** Reads back a two-colour lossless WebP of ours: its size and every pixel's alpha. */
function readWebp(bytes: Uint8Array) {
  expect([ascii(bytes, 0, 4), ascii(bytes, 8, 8), u32(bytes, 4)]).toEqual(['RIFF', 'WEBPVP8L', bytes.length - 8]);
  const data = bytes.subarray(20, 20 + u32(bytes, 16));
  let at = 0;
  const bits = (n: number) => {
    let v = 0;
    for (let i = 0; i < n; i++, at++) v |= ((data[at >> 3] >> (at & 7)) & 1) << i;
    return v;
  };
  expect(bits(8)).toBe(0x2f);
  const width = bits(14) + 1;
  const height = bits(14) + 1;
  expect([bits(1), bits(3), bits(1), bits(1), bits(1)]).toEqual([1, 0, 0, 0, 0]);
  const codes = Array.from({ length: 5 }, () => {
    expect(bits(1)).toBe(1);
    const two = bits(1) === 1;
    const first = bits(bits(1) ? 8 : 1);
    return two ? [first, bits(8)] : [first];
  });
  // A pixel reads green, red, blue and alpha; a two-symbol code gives the smaller value the code 0.
  const pixels = Array.from({ length: width * height }, () =>
    codes.slice(0, 4).map((code) => (code.length === 1 ? code[0] : bits(1) ? Math.max(...code) : Math.min(...code))),
  );
  return { width, height, codes, pixels, rest: data.length * 8 - at };
}

describe('the site pictures', () => {
  it('every float and its blurred variant keeps the aspect ratio the page sizes it by; the faces are 160 square', () => {
    for (const [name, [w, h]] of Object.entries(OBJECT_SIZES)) {
      for (const suffix of ['', '-blur']) {
        const { width, height } = readWebp(files.get(`land/3d/${name}${suffix}.webp`)!);
        expect(Math.abs(width / height - w / h), name).toBeLessThan(0.01);
      }
    }
    const face = readWebp(files.get('land/3d/face-anya.webp')!);
    expect([face.width, face.height]).toEqual([160, 160]);
  });

  it('a shape reads back pixel by pixel: outside clear, body and highlight in their colours', () => {
    const shape = (x: number) => (x < 8 ? 0 : x < 12 ? 1 : 2) as 0 | 1 | 2;
    const { width, codes, pixels, rest } = readWebp(webpOf(16, 4, [10, 20, 30], [10, 20, 99], shape, 72));
    expect(codes.map((c) => c.length)).toEqual([1, 1, 2, 2, 1]);
    pixels.forEach((argb, i) => expect(argb).toEqual([20, 10, [30, 30, 99][shape(i % width)], shape(i % width) ? 72 : 0]));
    expect(rest).toBeLessThan(8);
  });

  it('icons and the link preview are PNGs of the sizes the head and the manifest name', () => {
    for (const [name, size] of [
      ['favicon-64.png', [64, 64]],
      ['icon-192.png', [192, 192]],
      ['icon-512.png', [512, 512]],
      ['icon-maskable-512.png', [512, 512]],
      ['og.png', [1200, 630]],
    ] as const) {
      const png = files.get(name)!;
      expect([...png.subarray(0, 8)], name).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
      const view = new DataView(png.buffer, png.byteOffset);
      expect([view.getUint32(16), view.getUint32(20)], name).toEqual(size);
    }
    const ico = files.get('favicon.ico')!;
    expect([...ico.subarray(0, 8)]).toEqual([0, 0, 1, 0, 1, 0, 64, 64]);
    expect(ico.subarray(22)).toEqual(files.get('favicon-64.png'));
  });

  it('a PNG carries its pixels row by row behind a filter byte', () => {
    const png = pngOf(2, 1, (x) => [x * 255, 0, 0, 255], (raw) => deflateSync(raw));
    const idat = png.subarray(33 + 8, png.length - 12 - 4);
    expect([...inflateSync(idat)]).toEqual([0, 0, 0, 0, 255, 255, 0, 0, 255]);
    expect(icoOf(png, 256)[6]).toBe(0);
  });
});
