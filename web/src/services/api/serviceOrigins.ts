// Which service origin the page talks to. In the desktop shell the page is served from the shell's
// own address and must name the service by absolute origin; in a browser the service serves the
// page itself and requests stay relative.
declare const __QUORIN_SERVICE_ORIGINS__: readonly string[];

// A shell started against a local stand-in of the service names it before the page's scripts run.
function shellGivenOrigins(): string[] | null {
  const given: unknown =
    typeof window === 'undefined' ? undefined : (window as { __QUORIN_SHELL_SERVICE_ORIGINS__?: unknown }).__QUORIN_SHELL_SERVICE_ORIGINS__;
  if (!Array.isArray(given) || given.length === 0) return null;
  return given.every((origin) => typeof origin === 'string' && /^https?:\/\/[^/?#\s]+$/.test(origin)) ? given : null;
}

/** The service's web host, then its CDN host; a setting of the build unless the shell names others. */
export const SERVICE_ORIGINS: readonly string[] = Object.freeze([...(shellGivenOrigins() ?? __QUORIN_SERVICE_ORIGINS__)]);

const SHELL_SCHEME = 'quorin:';
const SHELL_HOST = 'quorin.localhost';

let chosenBase: string | null = null;

function pageLocation(): Location | null {
  return typeof location === 'undefined' ? null : location;
}

export function isShellOrigin(): boolean {
  const here = pageLocation();
  if (!here) return false;
  return here.protocol === SHELL_SCHEME || here.hostname === SHELL_HOST;
}

export function apiBase(): string {
  if (!isShellOrigin()) return '';
  return chosenBase ?? SERVICE_ORIGINS[0];
}

export function resolveApiUrl(path: string): string {
  const base = apiBase();
  return base !== '' && path.startsWith('/') ? base + path : path;
}

/** Resolves only strings (avatar and media addresses may be null). */
export function resolveApiUrlMaybe<T>(value: T): T | string {
  return typeof value === 'string' ? resolveApiUrl(value) : value;
}

export function publicPageUrl(path: string): string {
  const here = pageLocation();
  if (isShellOrigin() || !here) return SERVICE_ORIGINS[0] + path;
  return here.origin + path;
}

export function trustedOrigins(): string[] {
  const here = pageLocation();
  if (!here) return [];
  const own = here.origin;
  if (isShellOrigin() || SERVICE_ORIGINS.includes(own)) {
    return [own, ...SERVICE_ORIGINS.filter((origin) => origin !== own)];
  }
  return [own];
}

async function answersHealth(origin: string, limitMs: number): Promise<boolean> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), limitMs);
  try {
    const response = await fetch(`${origin}/health`, { cache: 'no-store', signal: controller.signal });
    return response.status >= 200 && response.status < 300;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}

/** Picks the first service origin whose "/health" answers 2xx; the first one when none does. */
export async function probeApiOrigin(limitMs = 1500): Promise<string> {
  if (!isShellOrigin()) return '';
  if (chosenBase !== null) return chosenBase;
  // One origin is the choice whatever it answers: its session's first request need not wait for a probe.
  if (SERVICE_ORIGINS.length === 1) {
    chosenBase = SERVICE_ORIGINS[0];
    return chosenBase;
  }
  for (const origin of SERVICE_ORIGINS) {
    if (await answersHealth(origin, limitMs)) {
      chosenBase = origin;
      return origin;
    }
  }
  chosenBase = SERVICE_ORIGINS[0];
  return chosenBase;
}

