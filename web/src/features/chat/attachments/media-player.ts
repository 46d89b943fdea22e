// Small pieces shared by attachment cards and the player: sizes, download links, the voice waveform.
import { resolveApiUrl } from '../../../services/api/serviceOrigins';
import { isUploadAddress } from '../../../shared/attachments';
import { волнаИзСтроки } from '../../../shared/messages';
import { склонение } from '../../../shared/text';

const UNITS = ['Б', 'КБ', 'МБ', 'ГБ'];

export function sizeText(bytes: unknown): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes <= 0) return '0 Б';
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${unit >= 2 && value < 100 ? value.toFixed(1) : Math.round(value)} ${UNITS[unit]}`;
}

/** The attachment's address on the service with its name as "n=", so the saved file keeps it; none
 *  for an address that is not an upload of the service (staff evidence is checked when it is saved).
 *  The program's page lives on its own origin, where a bare path would name nothing. */
export function downloadHref(attachment: { url: string; downloadUrl?: unknown; name?: unknown }): string | undefined {
  const evidence = typeof attachment.downloadUrl === 'string';
  const address = evidence ? (attachment.downloadUrl as string) : attachment.url;
  if (!evidence && !isUploadAddress(address)) return undefined;
  const name = typeof attachment.name === 'string' && attachment.name !== '' ? attachment.name : 'файл';
  return resolveApiUrl(`${address}${address.includes('?') ? '&' : '?'}n=${encodeURIComponent(name)}`);
}

export const voiceBarCount = (seconds: number) => Math.min(56, Math.max(24, Math.round(16 + 1.2 * (Number.isFinite(seconds) ? seconds : 0))));

/** Seconds in words: "1 минута 5 секунд"; zero parts left out, seconds when nothing else is. */
export function durationWords(seconds: number): string {
  const whole = Math.max(0, Math.round(Number.isFinite(seconds) ? seconds : 0));
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = whole % 60;
  const parts: string[] = [];
  if (h > 0) parts.push(`${h} ${склонение(h, ['час', 'часа', 'часов'])}`);
  if (m > 0) parts.push(`${m} ${склонение(m, ['минута', 'минуты', 'минут'])}`);
  if (s > 0 || parts.length === 0) parts.push(`${s} ${склонение(s, ['секунда', 'секунды', 'секунд'])}`);
  return parts.join(' ');
}

function resample(values: Uint8Array, bars: number): number[] {
  const out: number[] = [];
  for (let i = 0; i < bars; i += 1) {
    const at = (i * (values.length - 1)) / Math.max(1, bars - 1);
    const low = Math.floor(at);
    const high = Math.min(values.length - 1, low + 1);
    out.push(values[low] + (values[high] - values[low]) * (at - low));
  }
  return out;
}

const PATHS_KEPT = 300;
const paths = new Map<string, string>();

/** The SVG path of the voice bars in a (4 × bars) by 32 box, cached for the latest 300 shapes. */
export function waveformPath(bars: number, waveform: string | undefined): string {
  const key = `${bars}:${waveform ?? ''}`;
  const cached = paths.get(key);
  if (cached !== undefined) {
    paths.delete(key);
    paths.set(key, cached);
    return cached;
  }
  const decoded = waveform ? волнаИзСтроки(waveform) : null;
  const values = decoded ? resample(decoded, bars) : new Array<number>(bars).fill(0);
  const top = Math.max(64, ...values);
  let path = '';
  values.forEach((value, i) => {
    const height = Math.max(1.5, (value / top) * 27);
    const x = 4 * i + 1.25;
    path += `M${x.toFixed(2)} ${(16 - height / 2).toFixed(2)}v${height.toFixed(2)}`;
  });
  paths.set(key, path);
  if (paths.size > PATHS_KEPT) paths.delete(paths.keys().next().value as string);
  return path;
}
