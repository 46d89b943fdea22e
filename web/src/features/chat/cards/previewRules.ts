// How a link preview is drawn: which previews show at all, large or with a thumbnail, the play
// mark of video sites, and the host as the card names it.
import { internalRoute, profileLinkId } from '../markdown/internalRoute';
import { safeHref } from '../markdown/safeAddress';

const LARGE_MIN_WIDTH = 400;
const LARGE_MIN_ASPECT = 1.3;
const VIDEO_HOSTS = ['youtube.com', 'youtu.be', 'twitch.tv', 'rutube.ru', 'vkvideo.ru', 'vimeo.com'];

/** The address a preview card may open: http(s) only, and never a place of the application itself. */
export function previewAddress(url: string): string | null {
  const safe = safeHref(url);
  if (safe === null || safe.startsWith('/') || internalRoute(safe) || profileLinkId(safe) !== null) return null;
  return safe;
}

export function previewLayout(image: { width: number; height: number } | undefined): 'large' | 'thumb' | null {
  if (!image) return null;
  return image.width >= LARGE_MIN_WIDTH && image.width / image.height >= LARGE_MIN_ASPECT ? 'large' : 'thumb';
}

/** The host without a leading "www." label. */
export const hostLabel = (address: string): string => new URL(address).hostname.replace(/^www\./i, '');

export function isVideoHost(address: string): boolean {
  const host = new URL(address).hostname.toLowerCase();
  return VIDEO_HOSTS.some((video) => host === video || host.endsWith(`.${video}`));
}
