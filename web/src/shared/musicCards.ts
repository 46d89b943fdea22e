// Cards of the sibling music service: item addresses, the artwork's tone, the artwork opacity that
// keeps the card's light text readable, and fill colours.
export const VORLA_KINDS = ['track', 'album', 'playlist', 'artist'] as const;
export type VorlaKind = (typeof VORLA_KINDS)[number];
export const VORLA_KIND_WORD: Readonly<Record<VorlaKind, string>> = { track: 'Трек', album: 'Альбом', playlist: 'Плейлист', artist: 'Исполнитель' };
export const VORLA_ID_SHAPE = /^[A-Za-z0-9_-]{2,128}$/;
export const VORLA_SHARE_ORIGIN = 'https://vorla.ru';
export const VORLA_API_ORIGIN = 'https://api.vorla.ru';
export const VORLA_GLOW_SHAPE = /^data:image\/webp;base64,[A-Za-z0-9+/]{40,800}={0,2}$/;
export const VORLA_ART_MAX = 0.6;
export const VORLA_ART_UNKNOWN = 0.3;
export const VORLA_BACK_LUMINANCE = 0.061;
export const VORLA_ATTRIBUTION = 'Музыка через Vorla';
export const VORLA_GENERIC_TITLE = 'Музыка в Vorla';
export const VORLA_GENERIC_SUBTITLE = 'Откройте в Vorla, чтобы слушать';
export const VORLA_GRANTS_NOTE =
  'QUORIN может включать музыку от вашего имени и видит ваше имя и аватар в Vorla. Почту, медиатеку и настройки аккаунта он не видит и не меняет.';

export interface VorlaTarget {
  kind: VorlaKind;
  id: string;
}
export interface Tone {
  h: number;
  s: number;
  l: number;
  base?: [number, number, number];
  peak?: [number, number, number];
}

function idFits(kind: VorlaKind, id: string): boolean {
  if (!VORLA_ID_SHAPE.test(id)) return false;
  if (kind === 'track') return id.length === 11;
  if (kind === 'artist') return /^UC[A-Za-z0-9_-]{22}$/.test(id);
  if (kind === 'playlist' && id.startsWith('sp_')) return /^sp_[0-9a-f]{32}$/.test(id);
  return true;
}

export function vorlaTarget(kind: unknown, id: unknown): VorlaTarget | null {
  if (typeof kind !== 'string' || typeof id !== 'string' || !(VORLA_KINDS as readonly string[]).includes(kind)) return null;
  return idFits(kind as VorlaKind, id) ? { kind: kind as VorlaKind, id } : null;
}

export function parseVorlaLink(text: unknown, origin = VORLA_SHARE_ORIGIN): VorlaTarget | null {
  if (typeof text !== 'string' || text.length > 200 || !/^[\x21-\x7E]+$/.test(text)) return null;
  let rest: string;
  if (text.startsWith(`${origin}/`)) rest = text.slice(origin.length + 1);
  else if (text.startsWith('vorla://')) rest = text.slice('vorla://'.length);
  else return null;
  const match = /^([a-z]+)\/([A-Za-z0-9_-]+)$/.exec(rest);
  return match ? vorlaTarget(match[1], match[2]) : null;
}

export const vorlaShareUrl = (target: VorlaTarget, origin = VORLA_SHARE_ORIGIN): string => `${origin}/${target.kind}/${target.id}`;

export function vorlaLuminance(r: number, g: number, b: number): number {
  const lin = (c: number) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

const clamp = (value: number) => Math.max(0, Math.min(255, Math.round(value)));

export function vorlaSaturateRgb(bytes: number[] | Uint8Array | Uint8ClampedArray): void {
  const s = 1.3;
  for (let i = 0; i + 2 < bytes.length; i += 3) {
    const [r, g, b] = [bytes[i], bytes[i + 1], bytes[i + 2]];
    bytes[i] = clamp((0.213 + 0.787 * s) * r + (0.715 - 0.715 * s) * g + (0.072 - 0.072 * s) * b);
    bytes[i + 1] = clamp((0.213 - 0.213 * s) * r + (0.715 + 0.285 * s) * g + (0.072 - 0.072 * s) * b);
    bytes[i + 2] = clamp((0.213 - 0.213 * s) * r + (0.715 - 0.715 * s) * g + (0.072 + 0.928 * s) * b);
  }
}

function hsl(r: number, g: number, b: number): [number, number, number] {
  const [x, y, z] = [r / 255, g / 255, b / 255];
  const max = Math.max(x, y, z);
  const min = Math.min(x, y, z);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === x ? (y - z) / d + (y < z ? 6 : 0) : max === y ? (z - x) / d + 2 : (x - y) / d + 4;
  return [h * 60, s, l];
}

export function vorlaToneFromPixels(rgba: ArrayLike<number>, side: number): Tone | null {
  if (!Number.isInteger(side) || side < 1 || rgba.length < side * side * 4) return null;
  let count = 0;
  const sum = [0, 0, 0];
  const weighted = [0, 0, 0];
  let weight = 0;
  const cells = Array.from({ length: 25 }, () => ({ n: 0, rgb: [0, 0, 0] }));
  const bottomRows = Math.max(1, Math.round(side * 0.08));
  const bottom = { n: 0, rgb: [0, 0, 0] };
  for (let y = 0; y < side; y += 1) {
    for (let x = 0; x < side; x += 1) {
      const i = (y * side + x) * 4;
      if (rgba[i + 3] < 128) continue;
      const [r, g, b] = [rgba[i], rgba[i + 1], rgba[i + 2]];
      count += 1;
      sum[0] += r;
      sum[1] += g;
      sum[2] += b;
      const cell = cells[Math.min(4, Math.floor((y * 5) / side)) * 5 + Math.min(4, Math.floor((x * 5) / side))];
      cell.n += 1;
      cell.rgb[0] += r;
      cell.rgb[1] += g;
      cell.rgb[2] += b;
      if (y >= side - bottomRows) {
        bottom.n += 1;
        bottom.rgb[0] += r;
        bottom.rgb[1] += g;
        bottom.rgb[2] += b;
      }
      const [, s, l] = hsl(r, g, b);
      if (l <= 0.08 || l >= 0.95 || s <= 0.1) continue;
      const w = Math.max(0.01, (s * (1 - Math.abs(l - 0.5) * 1.5)) ** 2);
      weight += w;
      weighted[0] += r * w;
      weighted[1] += g * w;
      weighted[2] += b * w;
    }
  }
  if (count === 0) return null;
  const colour = weight > 0.5 ? weighted.map((c) => c / weight) : sum.map((c) => c / count);
  const [h, s, l] = hsl(colour[0], colour[1], colour[2]);
  const tone: Tone = { h: Math.round(h) % 360, s: Math.round(s * 100), l: Math.round(l * 100) };
  if (bottom.n > 0) tone.base = bottom.rgb.map((c) => Math.round((c / bottom.n) * 0.38)) as [number, number, number];
  const minimum = (side * side) / 25 / 4;
  let best: { lum: number; rgb: number[] } | null = null;
  for (const cell of cells) {
    if (cell.n < minimum || cell.n === 0) continue;
    const rgb = cell.rgb.map((c) => c / cell.n);
    const lum = vorlaLuminance(rgb[0], rgb[1], rgb[2]);
    if (!best || lum > best.lum) best = { lum, rgb };
  }
  if (best) tone.peak = best.rgb.map(Math.round) as [number, number, number];
  return tone;
}

export function vorlaBackLuminance(tone: Tone, t: number): number {
  const base = tone.base ?? [20, 20, 20];
  const peak = [...(tone.peak ?? base)];
  vorlaSaturateRgb(peak);
  const channel = (i: number) => 0.78 * ((1 - t) * (0.9 * base[i] + 1) + t * peak[i]);
  return vorlaLuminance(channel(0), channel(1), channel(2));
}

export function vorlaArtOpacity(tone: Tone | null | undefined): number {
  if (!tone) return 0;
  if (!tone.peak) return VORLA_ART_UNKNOWN;
  if (vorlaBackLuminance(tone, VORLA_ART_MAX) <= VORLA_BACK_LUMINANCE) return VORLA_ART_MAX;
  let lo = 0;
  let hi = VORLA_ART_MAX;
  for (let i = 0; i < 12; i += 1) {
    const mid = (lo + hi) / 2;
    if (vorlaBackLuminance(tone, mid) <= VORLA_BACK_LUMINANCE) lo = mid;
    else hi = mid;
  }
  return Math.floor(lo * 100) / 100;
}

export function vorlaFills(tone: Tone | null | undefined): { dark: string; light: string } {
  if (!tone) return { dark: 'rgb(255 255 255 / 0.12)', light: 'rgb(0 0 0 / 0.06)' };
  if (tone.s < 12) return { dark: `rgb(255 255 255 / ${tone.l < 50 ? 0.14 : 0.09})`, light: 'rgb(0 0 0 / 0.045)' };
  const lightness = tone.l < 45 ? 70 : Math.round(Math.min(82, Math.max(65, tone.l)));
  const alpha = tone.l < 25 ? 0.22 : tone.l < 50 ? 0.18 : 0.12;
  return {
    dark: `hsl(${tone.h} ${Math.max(70, tone.s)}% ${lightness}% / ${alpha})`,
    light: `hsl(${tone.h} ${Math.max(80, tone.s)}% 50% / 0.09)`,
  };
}

export const vorlaBase = (tone: Tone | null | undefined): string | null => (tone?.base ? tone.base.join(' ') : null);
