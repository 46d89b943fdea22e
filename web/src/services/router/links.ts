// Links to places inside the application, and back from a link to its place.
import { publicPageUrl, SERVICE_ORIGINS, trustedOrigins } from '../api/serviceOrigins';
import { placeFromPath, type Place } from '../session/placeMemory';

function prefixed(path: string, origin?: string): string {
  if (origin) return origin + path;
  if (typeof location === 'undefined') return SERVICE_ORIGINS[0] + path;
  return publicPageUrl(path);
}

const part = encodeURIComponent;

export const channelLink = (guildId: string, channelId: string, origin?: string) =>
  prefixed(`/channels/${part(guildId)}/${part(channelId)}`, origin);
export const messageLink = (guildId: string, channelId: string, messageId: string, origin?: string) =>
  prefixed(`/channels/${part(guildId)}/${part(channelId)}/${part(messageId)}`, origin);
export const eventLink = (guildId: string, eventId: string, origin?: string) =>
  prefixed(`/events/${part(guildId)}/${part(eventId)}`, origin);

export function placeFromLink(address: string, origin?: string): Place | null {
  const origins = trustedOrigins();
  let url: URL;
  try {
    url = new URL(address, origin ?? origins[0]);
  } catch {
    return null;
  }
  if (origins.length > 0 && !origins.includes(url.origin)) return null;
  return placeFromPath(decodeURIComponent(url.pathname));
}
