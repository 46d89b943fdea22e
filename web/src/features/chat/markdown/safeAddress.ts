// Which addresses may become anchors, media sources or outside opens: http(s) addresses and the
// service's own root-relative upload paths. Everything else stays text.
import { resolveApiUrl } from '../../../services/api/serviceOrigins';

const WEB_SCHEME = /^https?:\/\//i;
const UPLOAD_PATH = /^\/(?:uploads|m)\/[^/\\]/;

/** The scheme in lower case: the text shows "HTTPS://…" as written, the shell is handed "https://…". */
export function lowerScheme(address: string): string {
  return address.replace(/^[a-z][a-z\d+.-]*:/i, (scheme) => scheme.toLowerCase());
}

/** The address a link may carry, or null when it must stay text. */
export function safeHref(address: string): string | null {
  const text = address.trim();
  if (UPLOAD_PATH.test(text)) return text;
  if (!WEB_SCHEME.test(text)) return null;
  const lowered = lowerScheme(text);
  try {
    const url = new URL(lowered);
    if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.hostname === '') return null;
  } catch {
    return null;
  }
  return lowered;
}

/** A picture address that may be loaded: http(s), or an upload path made absolute for the asset origin. */
export function safeMediaSource(address: unknown): string | null {
  if (typeof address !== 'string') return null;
  const safe = safeHref(address);
  if (safe === null) return null;
  return safe.startsWith('/') ? resolveApiUrl(safe) : safe;
}
