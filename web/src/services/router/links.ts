// Links to places inside the application, and back from a link to its place.
import { publicPageUrl, SERVICE_ORIGINS } from '../api/serviceOrigins';

function prefixed(path: string, origin?: string): string {
  if (origin) return origin + path;
  if (typeof location === 'undefined') return SERVICE_ORIGINS[0] + path;
  return publicPageUrl(path);
}

const part = encodeURIComponent;

export const messageLink = (guildId: string, channelId: string, messageId: string, origin?: string) =>
  prefixed(`/channels/${part(guildId)}/${part(channelId)}/${part(messageId)}`, origin);

