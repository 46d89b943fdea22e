// Games people play: claims the desktop shell detected, recent games, and the rules that tell two
// names of one game apart from two games.
import { z } from 'zod';
import { ONE_BLOCK_MAX_BYTES, sha256Short } from './sha256Block';
import { utf8Prefix } from './text';

export const gameInfo = z.object({ appId: z.string(), name: z.string(), icon: z.string().optional(), since: z.number().int().min(0).optional() });
export type GameInfo = z.infer<typeof gameInfo>;

export const isLocalGameId = (id: unknown): boolean => typeof id === 'string' && id.startsWith('local:');

/** A stable id for a game the service does not know: the same name in any case gives the same id. */
export function ключМестнойИгры(name: string): string {
  const digest = sha256Short(utf8Prefix(name.toLowerCase(), ONE_BLOCK_MAX_BYTES));
  return `local:${Array.from(digest.slice(0, 6), (byte) => byte.toString(16).padStart(2, '0')).join('')}`;
}

export const ключИгры = (name: string): string => name.toLowerCase().replace(/[^a-zа-я0-9]/g, '');

const LAUNCHERS = new Set(['steam', 'epicgameslauncher', 'battlenet', 'ubisoftconnect', 'eaapp']);
export const этоЛаунчер = (game: { name: string }): boolean => LAUNCHERS.has(ключИгры(game.name));

export function однаИЖеИгра(a: { name: string }, b: { name: string }): boolean {
  const [x, y] = [ключИгры(a.name), ключИгры(b.name)];
  if (x === y) return true;
  const [shorter, longer] = x.length <= y.length ? [x, y] : [y, x];
  return shorter.length >= 4 && longer.startsWith(shorter);
}

/** Own games take the ids the shell found; games only the shell found are added; launchers go unless alone. */
export function объединитьИгры<G extends { appId: string; name: string }>(mine: readonly G[], detected: readonly G[]): G[] {
  const matched = new Set<G>();
  const merged = mine.map((game) => {
    const match = detected.find((other) => other.appId === game.appId || однаИЖеИгра(game, other));
    if (!match) return game;
    matched.add(match);
    return isLocalGameId(game.appId) && !isLocalGameId(match.appId) ? { ...game, appId: match.appId } : game;
  });
  const all = [...merged, ...detected.filter((game) => !matched.has(game))];
  const withoutLaunchers = all.filter((game) => !этоЛаунчер(game));
  return withoutLaunchers.length > 0 ? withoutLaunchers : all;
}
