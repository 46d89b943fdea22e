// A stored picture fetched back from the service for editing: only the service's own uploads of
// the form asked for, never past a redirect, never more than the editor takes.
import { resolveApiUrl } from '../../../services/api/serviceOrigins';
import { fetchBackUrl } from '../download/saveAddresses';

export const FETCH_BACK_TEXTS = {
  failed: 'Не удалось загрузить изображение для правки.',
  tooLarge: 'Изображение больше предела редактора.',
  empty: 'Сервер вернул пустое изображение.',
} as const;

/** `form` is the path form the picture must have, a stored WebP unless told otherwise. */
export async function fetchBackImage(address: string, name: string, maxBytes: number, signal?: AbortSignal, form?: RegExp): Promise<File | string> {
  const url = fetchBackUrl(address, new URL(resolveApiUrl('/'), location.href).origin, form);
  if (typeof url === 'string') return url;
  const type = url.pathname.endsWith('.png') ? 'image/png' : 'image/webp';
  let response: Response;
  try {
    response = await fetch(url, { credentials: 'same-origin', redirect: 'error', signal });
  } catch {
    return FETCH_BACK_TEXTS.failed;
  }
  const reader = response.body?.getReader();
  try {
    if (!response.ok) return FETCH_BACK_TEXTS.failed;
    const declared = response.headers.get('content-length');
    if (declared !== null && (!/^\d+$/.test(declared) || Number(declared) > maxBytes)) return FETCH_BACK_TEXTS.tooLarge;
    let buffer = new Uint8Array(Math.min(maxBytes, 64 * 1024));
    let length = 0;
    while (reader) {
      const { done, value } = await reader.read();
      if (done) break;
      if (length + value.length > maxBytes) return FETCH_BACK_TEXTS.tooLarge;
      if (length + value.length > buffer.length) {
        let size = buffer.length;
        while (size < length + value.length) size = Math.min(maxBytes, size * 2);
        const grown = new Uint8Array(size);
        grown.set(buffer.subarray(0, length));
        buffer = grown;
      }
      buffer.set(value, length);
      length += value.length;
    }
    if (length === 0) return FETCH_BACK_TEXTS.empty;
    return new File([buffer.slice(0, length)], name || 'изображение.webp', { type });
  } catch {
    return FETCH_BACK_TEXTS.failed;
  } finally {
    void reader?.cancel().catch(() => undefined);
  }
}
