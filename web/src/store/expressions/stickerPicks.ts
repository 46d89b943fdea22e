// The sticker picker's own memory and search: recently sent stickers per account, and the match of
// a query against a sticker's name, tags, description and emoji.
import { STICKER_LIMITS } from './stickerLimits';
import type { GuildSticker } from '../../shared/wire/bots';
import { readLocal, writeLocal } from '../core/localWrites';
import { foldForSearch } from '../../shared/text';

const recentKey = (user: string) => `quoval_sticker_recent:${user}`;

/** Sticker ids, newest first. */
export function recentStickers(user: string): string[] {
  const stored = readLocal<unknown>(recentKey(user), []);
  return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === 'string').slice(0, STICKER_LIMITS.recent) : [];
}

export function rememberRecent(user: string, stickerId: string): void {
  const list = [stickerId, ...recentStickers(user).filter((id) => id !== stickerId)];
  writeLocal(recentKey(user), list.slice(0, STICKER_LIMITS.recent));
}


export function stickerFits(sticker: Pick<GuildSticker, 'name' | 'tags' | 'description' | 'emoji'>, query: string): boolean {
  const asked = query.trim();
  if (asked === '' || asked === sticker.emoji) return true;
  const folded = foldForSearch(asked);
  return [sticker.name, sticker.tags, sticker.description].some((field) => foldForSearch(field).includes(folded));
}
