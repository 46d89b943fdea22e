// Where the GIF service is reached. A device setting may point it elsewhere (a local stand-in of the
// service declares itself to the pages it serves); otherwise it is the service's public API host,
// the one the page's content policy names.
export const GIF_SERVICE_DEFAULT = 'https://gif.quoval.ru/api/v1';
/** The hosts that serve the service's files, as the page's content policy lists them. */
export const GIF_MEDIA_HOSTS = ['gif-media1.quoval.ru', 'gif-media2.quoval.ru', 'gif-media3.quoval.ru'] as const;
export const GIF_SERVICE_SETTING = 'quoval.gif.base';

/** An http(s) address without credentials, query or fragment, with its trailing slashes cut. */
function sound(value: unknown): string | null {
  if (typeof value !== 'string' || value.length > 300) return null;
  try {
    const url = new URL(value);
    if ((url.protocol !== 'https:' && url.protocol !== 'http:') || url.username || url.password || url.search || url.hash) return null;
    return `${url.origin}${url.pathname.replace(/\/+$/, '')}`;
  } catch {
    return null;
  }
}

function declared(): string | null {
  // The desktop shell's development run names its stand-in before the page's scripts run.
  const shell = typeof window === 'undefined' ? null : sound((window as { __QUORIN_GIF_SERVICE__?: unknown }).__QUORIN_GIF_SERVICE__);
  if (shell || typeof document === 'undefined') return shell;
  return sound(document.querySelector('meta[name="quoval-gif-service"]')?.getAttribute('content'));
}

function stored(): string | null {
  try {
    return sound(localStorage.getItem(GIF_SERVICE_SETTING));
  } catch {
    return null;
  }
}

/** The GIF service's API base address, without a trailing slash. */
export const gifServiceBase = (): string => stored() ?? declared() ?? GIF_SERVICE_DEFAULT;

/** The address prefixes the service's files may start with: its media hosts, or a moved service's own origin. */
export function gifFilePrefixes(): string[] {
  const base = gifServiceBase();
  const fixed = GIF_MEDIA_HOSTS.map((host) => `https://${host}/`);
  return base === GIF_SERVICE_DEFAULT ? fixed : [...fixed, `${new URL(base).origin}/`];
}
