// Where a game's picture comes from, and which addresses failed lately: a dead address is not
// asked again for five minutes, and all are forgiven when the browser comes back online.
import type { GameInfo } from '../shared/games';

export type GameArtSize = 'portrait' | 'small' | 'medium';

const STORE_CDN = 'https://cdn.cloudflare.steamstatic.com';
const DEAD_MS = 5 * 60_000;
const FILES: Record<GameArtSize, string> = { portrait: 'library_600x900.jpg', small: 'capsule_sm_120.jpg', medium: 'capsule_231x87.jpg' };

const dead = new Map<string, number>();
if (typeof window !== 'undefined') window.addEventListener('online', () => dead.clear());

export function gameArtSources(game: GameInfo, size: GameArtSize): string[] {
  if (game.appId.startsWith('local:')) return game.icon ? [game.icon] : [];
  const base = `${STORE_CDN}/steam/apps/${encodeURIComponent(game.appId)}`;
  return [`${base}/${FILES[size]}`, `${base}/header.jpg`];
}

export const markDead = (address: string, now = Date.now()): void => void dead.set(address, now);

export function liveSources(sources: readonly string[], now = Date.now()): string[] {
  return sources.filter((address) => {
    const at = dead.get(address);
    if (at === undefined) return true;
    if (now - at < DEAD_MS) return false;
    dead.delete(address);
    return true;
  });
}
