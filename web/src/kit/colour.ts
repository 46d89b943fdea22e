// Colours as "#rrggbb" and as hue (0–360), saturation and brightness (0–1), and the ready backgrounds.
export interface Hsv {
  h: number;
  s: number;
  v: number;
}

export const START_COLOUR = '#f0a45c';

export const READY_BACKGROUNDS: readonly { name: string; colour: string }[] = [
  { name: 'Песок', colour: '#c8a27c' },
  { name: 'Малина', colour: '#e8317f' },
  { name: 'Алый', colour: '#d9363e' },
  { name: 'Янтарь', colour: '#e07a22' },
  { name: 'Мёд', colour: '#e3b52c' },
  { name: 'Слива', colour: '#7e4a9e' },
  { name: 'Небо', colour: '#1597e5' },
  { name: 'Мята', colour: '#2fc2a8' },
  { name: 'Мох', colour: '#4f7a1f' },
  { name: 'Графит', colour: '#2a2b2f' },
];

const HEX = /^#?([0-9a-f]{6})$/i;

/** Six hex digits with or without "#", any case, as "#rrggbb"; null for anything else. */
export function readHex(text: string): string | null {
  const match = HEX.exec(text.trim());
  return match ? `#${match[1].toLowerCase()}` : null;
}

export function hexToRgb(hex: string): [number, number, number] | null {
  const colour = readHex(hex);
  if (!colour) return null;
  const value = parseInt(colour.slice(1), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

const byte = (value: number) => Math.round(Math.min(255, Math.max(0, value))).toString(16).padStart(2, '0');
export const rgbToHex = (r: number, g: number, b: number): string => `#${byte(r)}${byte(g)}${byte(b)}`;

export function hexToHsv(hex: string): Hsv | null {
  const rgb = hexToRgb(hex);
  if (!rgb) return null;
  const [r, g, b] = rgb.map((channel) => channel / 255);
  const max = Math.max(r, g, b);
  const spread = max - Math.min(r, g, b);
  let h = 0;
  if (spread > 0) {
    if (max === r) h = ((g - b) / spread) % 6;
    else if (max === g) h = (b - r) / spread + 2;
    else h = (r - g) / spread + 4;
    h = (h * 60 + 360) % 360;
  }
  return { h, s: max === 0 ? 0 : spread / max, v: max };
}

export function hsvToHex({ h, s, v }: Hsv): string {
  const f = (n: number) => {
    const k = (n + h / 60) % 6;
    return (v - v * s * Math.max(0, Math.min(k, 4 - k, 1))) * 255;
  };
  return rgbToHex(f(5), f(3), f(1));
}
