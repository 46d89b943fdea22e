// The unread badge as a 32 × 32 PNG: a red disc of radius 15 with the count in white. The disc is
// computed here; only the letters come from the engine's text drawing, in the system font.
import { encodePng } from '../../shared/png';

const SIZE = 32;
const RADIUS = 15;
const DISC = [0xe5, 0x64, 0x5d] as const;
// Samples per pixel side for the disc's soft edge.
const SAMPLES = 4;

type TextSurface = { getContext(kind: '2d'): CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null };

function textSurface(): TextSurface | null {
  if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(SIZE, SIZE) as TextSurface;
  if (typeof document === 'undefined') return null;
  const canvas = document.createElement('canvas');
  canvas.width = SIZE;
  canvas.height = SIZE;
  return canvas;
}

/** The letters' coverage per pixel (0..255), or null when the engine cannot draw text. */
function letterCoverage(text: string): Uint8ClampedArray | null {
  let context: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  try {
    context = textSurface()?.getContext('2d') ?? null;
  } catch {
    return null;
  }
  if (!context) return null;
  context.font = `700 ${text.length > 1 ? 17 : 21}px system-ui, sans-serif`;
  context.fillStyle = '#ffffff';
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(text, SIZE / 2, 17);
  const pixels = context.getImageData(0, 0, SIZE, SIZE).data;
  const coverage = new Uint8ClampedArray(SIZE * SIZE);
  for (let i = 0; i < coverage.length; i += 1) coverage[i] = pixels[i * 4 + 3];
  return coverage;
}

function discCoverage(x: number, y: number): number {
  let inside = 0;
  for (let sy = 0; sy < SAMPLES; sy += 1) {
    for (let sx = 0; sx < SAMPLES; sx += 1) {
      const dx = x + (sx + 0.5) / SAMPLES - SIZE / 2;
      const dy = y + (sy + 0.5) / SAMPLES - SIZE / 2;
      if (dx * dx + dy * dy <= RADIUS * RADIUS) inside += 1;
    }
  }
  return inside / (SAMPLES * SAMPLES);
}

/** White letters over the disc, in straight alpha. */
export function badgePixels(letters: Uint8ClampedArray): Uint8ClampedArray {
  const rgba = new Uint8ClampedArray(SIZE * SIZE * 4);
  for (let y = 0; y < SIZE; y += 1) {
    for (let x = 0; x < SIZE; x += 1) {
      const i = y * SIZE + x;
      const disc = discCoverage(x, y);
      const letter = letters[i] / 255;
      const alpha = letter + disc * (1 - letter);
      if (alpha === 0) continue;
      for (let c = 0; c < 3; c += 1) rgba[i * 4 + c] = Math.round((255 * letter + DISC[c] * disc * (1 - letter)) / alpha);
      rgba[i * 4 + 3] = Math.round(alpha * 255);
    }
  }
  return rgba;
}

const cache = new Map<string, number[]>();

/** The badge's PNG bytes for a text, drawn once per page; null when the engine cannot draw it. */
export function badgePicture(text: string): number[] | null {
  const kept = cache.get(text);
  if (kept) return kept;
  const letters = letterCoverage(text);
  if (!letters) return null;
  const bytes = Array.from(encodePng(SIZE, SIZE, badgePixels(letters)));
  cache.set(text, bytes);
  return bytes;
}

export function forgetBadgePicturesForTests(): void {
  cache.clear();
}
