// After a GIF of the service is sent, the service is told which one and for what search: without
// credentials or referrer, surviving the page's end; a failure changes nothing.
import { gifServiceBase } from '../../../shared/gifService';
import type { GifAccess } from './gifClient';

export function reportGifShare(access: GifAccess, slug: string, query: string): void {
  const q = query.trim().slice(0, 100);
  const body = { customer_id: access.customer, ...(q !== '' ? { q } : {}) };
  try {
    void fetch(`${gifServiceBase()}/${encodeURIComponent(access.key)}/gifs/share/${encodeURIComponent(slug)}`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify(body),
      credentials: 'omit',
      referrerPolicy: 'no-referrer',
      keepalive: true,
    }).catch(() => undefined);
  } catch {
    // A report that cannot even start is dropped like one that failed.
  }
}
