// Which service addresses the page may fetch with the user's token to save or edit, and how a saved
// path is told back.

const HEX32 = '[0-9a-f]{32}';
/** Files, and the pictures the service stores for messages. */
const SAVABLE_PATH = new RegExp(`^/(?:uploads/${HEX32}\\.f\\.[a-z0-9]{1,8}|uploads/${HEX32}\\.webp|m/${HEX32}\\.webp)$`);
const EDITABLE_PATH = new RegExp(`^/(?:m|uploads)/${HEX32}\\.webp$`);

export const NOT_EDITABLE = 'Это изображение нельзя открыть в редакторе. Добавьте исходный файл заново.';
export const ADDRESS_CHANGED = 'Адрес изображения изменился. Добавьте исходный файл заново.';

function onService(address: string, serviceOrigin: string): URL | null {
  let url: URL;
  try {
    url = new URL(address, serviceOrigin);
  } catch {
    return null;
  }
  if (url.origin !== new URL(serviceOrigin).origin || url.username !== '' || url.password !== '' || url.hash !== '') return null;
  return url;
}

/** A private download: an upload of the service, file or picture, on the service's own origin. */
export function privateDownloadUrl(address: string, serviceOrigin: string): URL | null {
  const url = onService(address, serviceOrigin);
  return url && SAVABLE_PATH.test(url.pathname) ? url : null;
}

const EVIDENCE_PATH = /^\/api\/admin\/evidence\/(?:message|report)\/[A-Za-z0-9_-]{1,64}\/\d{1,3}$/;

/** Staff evidence on the service: a message's or a report's attachment, with its access query; the path and query. */
export function evidencePath(address: string, serviceOrigin: string): string | null {
  const url = onService(address, serviceOrigin);
  return url && EVIDENCE_PATH.test(url.pathname) && url.search.length > 1 ? url.pathname + url.search : null;
}

/** A stored picture fetched back for the editor: by default a stored WebP of the service, resolved on the service's origin. */
export function fetchBackUrl(address: string, serviceOrigin: string, form: RegExp = EDITABLE_PATH): URL | string {
  const at = address.indexOf('?');
  const path = at < 0 ? address : address.slice(0, at);
  if (!form.test(path)) return NOT_EDITABLE;
  const url = onService(address, serviceOrigin);
  return url && url.pathname === path ? url : ADDRESS_CHANGED;
}

/** "Сохранено: " and the last two parts of the path, whichever separator the system uses. */
export function savedText(path: string): string {
  const separator = path.includes('/') ? '/' : '\\';
  return `Сохранено: ${path.split(/[/\\]/).filter(Boolean).slice(-2).join(separator)}`;
}

/** The source header: an http(s) address's origin and path. */
export function sourceHeader(address: string, base: string): string | null {
  try {
    const url = new URL(address, base);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.origin + url.pathname : null;
  } catch {
    return null;
  }
}
