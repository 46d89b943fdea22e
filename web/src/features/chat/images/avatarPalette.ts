// A few representative colours of a picture, filled up with shades of a base colour.
import { hexToRgb, readHex, rgbToHex } from '../../../kit/colour';

export const PALETTE_SIDE = 32;
const MAX_EXTRACTED = 5;
const SHADES = [0, -0.35, 0.3, -0.6, 0.55];

interface Hsl {
  h: number;
  s: number;
  l: number;
}

function hsl(r: number, g: number, b: number): Hsl {
  const [red, green, blue] = [r / 255, g / 255, b / 255];
  const max = Math.max(red, green, blue);
  const min = Math.min(red, green, blue);
  const l = (max + min) / 2;
  const spread = max - min;
  if (spread === 0) return { h: 0, s: 0, l };
  const s = spread / (1 - Math.abs(2 * l - 1));
  let h = max === red ? ((green - blue) / spread) % 6 : max === green ? (blue - red) / spread + 2 : (red - green) / spread + 4;
  h = (h * 60 + 360) % 360;
  return { h, s, l };
}

const hueApart = (a: number, b: number) => Math.min(Math.abs(a - b), 360 - Math.abs(a - b));

/** The distinct colours of RGBA pixels, most common first, at most five. */
export function extractColours(pixels: ArrayLike<number>): string[] {
  const buckets = new Map<number, { count: number; r: number; g: number; b: number }>();
  for (let at = 0; at + 3 < pixels.length; at += 4) {
    if (pixels[at + 3] < 128) continue;
    const [r, g, b] = [pixels[at], pixels[at + 1], pixels[at + 2]];
    const { h, s, l } = hsl(r, g, b);
    if (s < 0.12 || l < 0.08 || l > 0.94) continue;
    const key = Math.floor(h / 24) * 4 + Math.min(3, Math.floor(l * 4));
    const bucket = buckets.get(key) ?? { count: 0, r: 0, g: 0, b: 0 };
    bucket.count += 1;
    bucket.r += r;
    bucket.g += g;
    bucket.b += b;
    buckets.set(key, bucket);
  }
  const accepted: { colour: string; hsl: Hsl }[] = [];
  for (const bucket of [...buckets.values()].sort((a, b) => b.count - a.count)) {
    if (accepted.length >= MAX_EXTRACTED) break;
    const [r, g, b] = [bucket.r / bucket.count, bucket.g / bucket.count, bucket.b / bucket.count];
    const own = hsl(r, g, b);
    if (accepted.some((other) => hueApart(other.hsl.h, own.h) <= 22 && Math.abs(other.hsl.l - own.l) <= 0.18)) continue;
    accepted.push({ colour: rgbToHex(r, g, b), hsl: own });
  }
  return accepted.map((item) => item.colour);
}

/** The base colour darkened and lightened in the fixed order. */
export function baseShades(base: string): string[] {
  const rgb = hexToRgb(readHex(base) ?? '');
  if (!rgb) return [];
  return SHADES.map((factor) => {
    const [r, g, b] = rgb.map((channel) => (factor < 0 ? channel * (1 + factor) : channel + (255 - channel) * factor));
    return rgbToHex(r, g, b);
  });
}

/** The extracted colours cut to `count`, then filled up with the base's shades, without repeats. */
export function paletteOf(extracted: readonly string[], base: string, count = 5): string[] {
  const palette = extracted.slice(0, count);
  for (const shade of baseShades(base)) {
    if (palette.length >= count) break;
    if (!palette.includes(shade)) palette.push(shade);
  }
  return palette;
}
