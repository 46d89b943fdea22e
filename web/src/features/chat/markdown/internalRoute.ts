// Addresses of the application itself: routes that open in place, and profile links.
import { trustedOrigins } from '../../../services/api/serviceOrigins';
import { разобратьПутьКанала, разобратьПутьСобытия, type MessagePlace } from '../../../shared/messages';

export type InternalRoute = { вид: 'канал'; place: MessagePlace } | { вид: 'событие'; guildId: string; eventId: string };

const PROFILE_PATH = /^\/u\/([A-Za-z0-9_-]{1,64})\/?$/;

function ownUrl(address: string): URL | null {
  const origins = trustedOrigins();
  if (origins.length === 0) return null;
  try {
    const url = new URL(address);
    return origins.includes(url.origin) ? url : null;
  } catch {
    return null;
  }
}

export function internalRoute(address: string): InternalRoute | null {
  const url = ownUrl(address);
  if (!url) return null;
  const place = разобратьПутьКанала(url.pathname + url.search);
  if (place) return { вид: 'канал', place };
  const event = разобратьПутьСобытия(url.pathname);
  return event ? { вид: 'событие', ...event } : null;
}

/** The user id of a profile link of the application's origins, else null. */
export function profileLinkId(address: string): string | null {
  if (address.length > 2048) return null;
  const url = ownUrl(address);
  if (!url || url.username !== '' || url.password !== '' || url.search !== '' || url.hash !== '') return null;
  return PROFILE_PATH.exec(url.pathname)?.[1] ?? null;
}
