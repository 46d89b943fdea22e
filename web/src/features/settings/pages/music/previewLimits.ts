// What the music preview takes of the shell's answers: bounded source lists, cleaned track texts,
// positions within a week, and a cover only when it is a small, well-formed PNG.
const SOURCES_MAX = 32;
const KEY_MAX = 256;
const LABEL_MAX = 160;
const TEXT_MAX = 256;
const WEEK_MS = 604_800_000;
const ART_MIN = 24;
const ART_MAX = 16_384;
const SIDE_MAX = 128;
const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];

export interface PreviewSource {
  key: string;
  label: string;
}
export interface PreviewTrack {
  title: string;
  artist: string;
  positionMs: number;
  durationMs: number;
  rate: number;
  receivedAt: number;
  artUrl: string | null;
}
export interface PreviewControls {
  play: boolean;
  pause: boolean;
  previous: boolean;
  next: boolean;
  seek: boolean;
}

export const isPositiveSafe = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) > 0;

/** The offered players; null when the answer is not a list or is too long. */
export function readSources(value: unknown): PreviewSource[] | null {
  if (!Array.isArray(value) || value.length > SOURCES_MAX) return null;
  const sources: PreviewSource[] = [];
  for (const item of value) {
    const { key, label } = (item ?? {}) as Record<string, unknown>;
    if (typeof key !== 'string' || key.length < 1 || key.length > KEY_MAX || typeof label !== 'string') continue;
    if (sources.some((source) => source.key === key)) continue;
    sources.push({ key, label: label.slice(0, LABEL_MAX) });
  }
  return sources;
}

// eslint-disable-next-line no-control-regex -- control characters in the shell's texts become spaces
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/g;
const text = (value: unknown) => (typeof value === 'string' ? Array.from(value.replace(CONTROL, ' ').trim()).slice(0, TEXT_MAX).join('').trim() : '');
const ms = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? Math.min(WEEK_MS, Math.max(0, value)) : 0);

export function readTrack(value: unknown, playing: boolean, now: number): Omit<PreviewTrack, 'artUrl'> {
  const raw = (value ?? {}) as Record<string, unknown>;
  const durationMs = ms(raw.durationMs);
  const rate = typeof raw.rate === 'number' && Number.isFinite(raw.rate) ? Math.min(4, Math.max(0, raw.rate)) : 0;
  return { title: text(raw.title), artist: text(raw.artist), durationMs, positionMs: Math.min(ms(raw.positionMs), durationMs), rate: playing ? rate : 0, receivedAt: now };
}

export function readControls(value: unknown): PreviewControls | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  return { play: raw.play === true, pause: raw.pause === true, previous: raw.previous === true, next: raw.next === true, seek: raw.seek === true };
}

function bytesOf(value: unknown): Uint8Array | null {
  if (value instanceof Uint8Array) return value;
  if (Array.isArray(value) && value.length <= ART_MAX && value.every((byte) => Number.isInteger(byte) && byte >= 0 && byte <= 255)) return Uint8Array.from(value as number[]);
  if (typeof value === 'string' && value.length <= Math.ceil(ART_MAX / 3) * 4 && /^[A-Za-z0-9+/]*={0,2}$/.test(value)) {
    try {
      return Uint8Array.from(atob(value), (char) => char.charCodeAt(0));
    } catch {
      return null;
    }
  }
  return null;
}

/** The cover's bytes when they are a PNG of 24 to 16,384 bytes whose sides are 1 to 128 pixels. */
export function readCover(value: unknown): Uint8Array | null {
  const bytes = bytesOf(value);
  if (!bytes || bytes.length < ART_MIN || bytes.length > ART_MAX) return null;
  if (PNG_SIGNATURE.some((byte, i) => bytes[i] !== byte)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (String.fromCharCode(...bytes.subarray(12, 16)) !== 'IHDR') return null;
  const [width, height] = [view.getUint32(16), view.getUint32(20)];
  return width >= 1 && width <= SIDE_MAX && height >= 1 && height <= SIDE_MAX ? bytes : null;
}

export const sameBytes = (a: Uint8Array | null, b: Uint8Array | null): boolean => a !== null && b !== null && a.length === b.length && a.every((byte, i) => byte === b[i]);
