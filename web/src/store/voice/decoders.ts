// The video codecs this browser decodes, told to the service with each grant request; kept for a
// week per user agent, since asking the browser is not free.
import { readText, writeText } from './storedSettings';

const KEY = 'quoval:декодеры';
const KEEP_MS = 7 * 24 * 3600 * 1000;
const KNOWN = ['h264', 'vp8', 'vp9', 'av1', 'h265'];

function askBrowser(): string[] {
  const capabilities = typeof RTCRtpReceiver === 'undefined' ? null : RTCRtpReceiver.getCapabilities?.('video');
  const subtypes = (capabilities?.codecs ?? []).map((codec) => codec.mimeType.split('/')[1]?.toLowerCase() ?? '').map((name) => (name === 'av1x' ? 'av1' : name));
  return KNOWN.filter((name) => subtypes.includes(name));
}

function stored(agent: string, now: number): string[] | null {
  try {
    const kept = JSON.parse(readText(KEY) ?? 'null') as { ua?: unknown; at?: unknown; codecs?: unknown } | null;
    if (!kept || kept.ua !== agent || typeof kept.at !== 'number' || kept.at > now || now - kept.at > KEEP_MS) return null;
    return Array.isArray(kept.codecs) && kept.codecs.every((name) => KNOWN.includes(name as string)) ? (kept.codecs as string[]) : null;
  } catch {
    return null;
  }
}

export function decodableCodecs(): string[] {
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent;
  const now = Date.now();
  const known = stored(agent, now);
  if (known) return known;
  const codecs = askBrowser();
  writeText(KEY, JSON.stringify({ ua: agent, at: now, codecs }));
  return codecs;
}
