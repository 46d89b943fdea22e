// The site's pictures, written by the build: plain placeholder shapes (marked as such by their
// flat fills) for the landing's floats and demo faces, and the icons and link preview drawn from
// the brand mark's wave. Encoders without a library: a two-colour lossless WebP, an RGBA PNG over
// the caller's deflate, and an ICO that holds one PNG.
import { BRAND_BAR_RADIUS, BRAND_BAR_WIDTH, BRAND_WAVE } from '../../kit/brandMarkShape';
import { OBJECT_SIZES } from './LandingScenes';
import { DEMO_PEOPLE } from './demoPeople';

type Rgb = readonly [number, number, number];
/** 0 outside the shape, 1 for its body, 2 for its highlight. */
type Shape = (x: number, y: number) => 0 | 1 | 2;

class BitWriter {
  private readonly bytes: number[] = [];
  private bit = 0;

  put(value: number, count: number): void {
    for (let i = 0; i < count; i++) {
      if (this.bit === 0) this.bytes.push(0);
      this.bytes[this.bytes.length - 1] |= ((value >> i) & 1) << this.bit;
      this.bit = (this.bit + 1) % 8;
    }
  }

  done(): Uint8Array {
    return Uint8Array.from(this.bytes);
  }
}

const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));
const u32le = (n: number) => [n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255];
const u32be = (n: number) => [(n >>> 24) & 255, (n >> 16) & 255, (n >> 8) & 255, n & 255];

/**
 * A lossless WebP of `shape`: every channel takes one of two values, each written with a one-bit
 * prefix code (or none when both are equal), so a pixel costs at most four bits.
 */
export function webpOf(width: number, height: number, body: Rgb, highlight: Rgb, shape: Shape, alpha = 255): Uint8Array {
  const w = new BitWriter();
  w.put(0x2f, 8);
  w.put(width - 1, 14);
  w.put(height - 1, 14);
  w.put(1, 1); // alpha is used
  w.put(0, 3); // version
  w.put(0, 1); // no transform
  w.put(0, 1); // no colour cache
  w.put(0, 1); // no meta prefix codes
  // Green, red, blue, alpha; the outside takes the body's colour at zero alpha.
  const channels: [number, number][] = [
    [body[1], highlight[1]],
    [body[0], highlight[0]],
    [body[2], highlight[2]],
    [0, alpha],
  ];
  for (const [a, b] of channels) {
    w.put(1, 1); // simple code
    w.put(a === b ? 0 : 1, 1);
    w.put(1, 1); // eight-bit symbols
    w.put(a, 8);
    if (a !== b) w.put(b, 8);
  }
  w.put(1, 1); // distance: one unused symbol
  w.put(0, 1);
  w.put(0, 1);
  w.put(0, 1);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const part = shape(x, y);
      const values = [part === 2 ? highlight[1] : body[1], part === 2 ? highlight[0] : body[0], part === 2 ? highlight[2] : body[2], part === 0 ? 0 : alpha];
      // A two-symbol code gives the smaller value the code 0.
      channels.forEach(([a, b], i) => a !== b && w.put(values[i] === Math.max(a, b) ? 1 : 0, 1));
    }
  }
  const data = w.done();
  const padded = data.length % 2 ? [...data, 0] : [...data];
  return Uint8Array.from([...ascii('RIFF'), ...u32le(12 + padded.length), ...ascii('WEBPVP8L'), ...u32le(data.length), ...padded]);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): number[] {
  const typed = Uint8Array.from([...ascii(type), ...data]);
  return [...u32be(data.length), ...typed, ...u32be(crc32(typed))];
}

/** An RGBA PNG; `pixel` gives straight (not premultiplied) colour. */
export function pngOf(width: number, height: number, pixel: (x: number, y: number) => readonly number[], deflate: (raw: Uint8Array) => Uint8Array): Uint8Array {
  const raw = new Uint8Array(height * (1 + 4 * width));
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) raw.set(pixel(x, y), y * (1 + 4 * width) + 1 + 4 * x);
  }
  const header = Uint8Array.from([...u32be(width), ...u32be(height), 8, 6, 0, 0, 0]);
  return Uint8Array.from([137, 80, 78, 71, 13, 10, 26, 10, ...chunk('IHDR', header), ...chunk('IDAT', deflate(raw)), ...chunk('IEND', new Uint8Array())]);
}

/** An icon file whose one image is a PNG of `size` pixels. */
export function icoOf(png: Uint8Array, size: number): Uint8Array {
  return Uint8Array.from([0, 0, 1, 0, 1, 0, size % 256, size % 256, 0, 0, 1, 0, 32, 0, ...u32le(png.length), ...u32le(22), ...png]);
}

const hex = (colour: string): Rgb => [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16)) as unknown as Rgb;
const BACKGROUND = hex('#15120f');
const ACCENT = hex('#e0a35f');
const LIGHT = hex('#ece7e1');

/** A soft blob in the object's box with a lighter crescent: a placeholder of the right size, nothing more. */
const blob = (width: number, height: number): Shape => (x, y) => {
  const u = (2 * x) / width - 1;
  const v = (2 * y) / height - 1;
  if (u ** 4 + v ** 4 > 0.72) return 0;
  return (u + 0.35) ** 2 + (v + 0.35) ** 2 < 0.12 ? 2 : 1;
};

/** A face placeholder: a head and shoulders in a lighter tone over the person's colour. */
const face = (size: number): Shape => (x, y) => {
  const u = x / size - 0.5;
  const v = y / size - 0.5;
  if (u * u + v * v > 0.25) return 0;
  const head = u * u + (v + 0.1) ** 2 < 0.035;
  const shoulders = v > 0.18 && u * u + (v - 0.45) ** 2 < 0.09;
  return head || shoulders ? 2 : 1;
};

const lighter = ([r, g, b]: Rgb): Rgb => [r, g, b].map((c) => Math.round(c + (255 - c) * 0.45)) as unknown as Rgb;

/** Coverage of the mark's wave at (x, y) on a 100-unit square, four by four samples a pixel. */
function waveCoverage(x: number, y: number, unit: number, left: number, top: number): number {
  let hits = 0;
  for (let i = 0; i < 16; i++) {
    const px = (x + ((i % 4) + 0.5) / 4 - left) / unit;
    const py = (y + (Math.floor(i / 4) + 0.5) / 4 - top) / unit;
    const inside = BRAND_WAVE.some((bar) => {
      const cx = Math.min(Math.max(px, bar.x + BRAND_BAR_RADIUS), bar.x + BRAND_BAR_WIDTH - BRAND_BAR_RADIUS);
      const cy = Math.min(Math.max(py, bar.y + BRAND_BAR_RADIUS), bar.y + bar.высота - BRAND_BAR_RADIUS);
      return (px - cx) ** 2 + (py - cy) ** 2 <= BRAND_BAR_RADIUS ** 2;
    });
    if (inside) hits++;
  }
  return hits / 16;
}

const mix = (a: Rgb, b: Rgb, t: number) => [0, 1, 2].map((i) => Math.round(a[i] + (b[i] - a[i]) * t));

/** The wave on the site's background, `scale` of the smaller side; `round` gives the icon's rounded corners. */
function markPicture(width: number, height: number, scale: number, round: number, deflate: (raw: Uint8Array) => Uint8Array): Uint8Array {
  const unit = (Math.min(width, height) * scale) / 100;
  const left = (width - 100 * unit) / 2;
  const top = (height - 100 * unit) / 2;
  const radius = Math.min(width, height) * round;
  return pngOf(
    width,
    height,
    (x, y) => {
      const cx = Math.min(Math.max(x + 0.5, radius), width - radius);
      const cy = Math.min(Math.max(y + 0.5, radius), height - radius);
      const outside = radius > 0 && (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > radius ** 2;
      return outside ? [0, 0, 0, 0] : [...mix(BACKGROUND, ACCENT, waveCoverage(x, y, unit, left, top)), 255];
    },
    deflate,
  );
}

/** Every picture the site's pages and crawler files name, by its path under the web root. */
export function pictureFiles(deflate: (raw: Uint8Array) => Uint8Array): Map<string, Uint8Array> {
  const files = new Map<string, Uint8Array>();
  // Half the named size: the pages scale the floats by width and keep their aspect ratio.
  for (const [name, [width, height]] of Object.entries(OBJECT_SIZES)) {
    const w = Math.round(width / 2);
    const h = Math.round(height / 2);
    const tone = name === 'bubble-amber' || name === 'headset' ? ACCENT : LIGHT;
    // See-through, so that a placeholder never hides the mock it floats over.
    for (const suffix of ['', '-blur']) files.set(`land/3d/${name}${suffix}.webp`, webpOf(w, h, tone, lighter(tone), blob(w, h), 72));
  }
  for (const person of DEMO_PEOPLE) {
    const tone = hex(person.colour);
    files.set(`land/3d/face-${person.key}.webp`, webpOf(160, 160, tone, lighter(tone), face(160)));
  }
  const favicon = markPicture(64, 64, 1, 0.22, deflate);
  files.set('favicon-64.png', favicon);
  files.set('favicon.ico', icoOf(favicon, 64));
  files.set('icon-192.png', markPicture(192, 192, 1, 0.22, deflate));
  files.set('icon-512.png', markPicture(512, 512, 1, 0.22, deflate));
  // A maskable icon keeps the mark inside the safe circle of 80 %.
  files.set('icon-maskable-512.png', markPicture(512, 512, 0.7, 0, deflate));
  files.set('og.png', markPicture(1200, 630, 0.6, 0, deflate));
  return files;
}
