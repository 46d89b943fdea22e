// Fetches an uploaded sound's bytes: only its own path pattern, within 3000 ms and 512 KiB (the
// announced length must be plain digits within it, the body is cut beyond). The service serves the
// files only to a session: a browser's cookie goes same-origin, the desktop program's page lives on
// another origin and carries its token.
import { tokenHeaders } from '../../services/api/appTokenBridge';
import { resolveApiUrl } from '../../services/api/serviceOrigins';
import { SOUND_URL_RE } from '../../shared/vocabularies';

export const DOWNLOAD_BYTES_MAX = 524_288;
export const DOWNLOAD_LIMIT_MS = 3000;

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

/** Whether an announced `Content-Length` allows the download (none announced allows it). */
export function lengthAllowed(header: string | null): boolean {
  if (header === null) return true;
  return /^\d{1,7}$/.test(header) && Number(header) <= DOWNLOAD_BYTES_MAX;
}

function letGo(body: ReadableStream<Uint8Array> | ReadableStreamDefaultReader<Uint8Array> | null): void {
  // A stream that refuses to be cancelled is left to itself; the caller's slot does not wait on it.
  try {
    void body?.cancel().catch(() => undefined);
  } catch {
    // Already locked or gone.
  }
}

/** The sound's bytes, or null when any limit is broken or the download fails. */
export async function downloadSound(path: string, fetchImpl: Fetch = (input, init) => fetch(input, init), limitMs = DOWNLOAD_LIMIT_MS): Promise<ArrayBuffer | null> {
  if (!SOUND_URL_RE.test(path)) return null;
  const abort = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expired = new Promise<null>((resolve) => {
    timer = setTimeout(() => {
      abort.abort();
      resolve(null);
    }, limitMs);
  });
  const read = async (): Promise<ArrayBuffer | null> => {
    const response = await fetchImpl(resolveApiUrl(path), { credentials: 'same-origin', headers: tokenHeaders(), signal: abort.signal });
    if (!response.ok || !lengthAllowed(response.headers.get('content-length')) || !response.body) {
      letGo(response.body);
      return null;
    }
    const reader = response.body.getReader();
    expired.then(() => letGo(reader), () => undefined);
    const chunks: Uint8Array[] = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.byteLength;
      if (total > DOWNLOAD_BYTES_MAX) {
        letGo(reader);
        return null;
      }
      chunks.push(value);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.byteLength;
    }
    return bytes.buffer;
  };
  try {
    return await Promise.race([read().catch(() => null), expired]);
  } finally {
    clearTimeout(timer);
    abort.abort();
  }
}
