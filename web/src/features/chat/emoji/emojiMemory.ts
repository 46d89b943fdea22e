// What the emoji picker keeps on this device: recent picks, favourites and collapsed sections.
import { STORAGE_KEYS } from '../../../shared/storageKeys';
const RECENT_KEY = STORAGE_KEYS.emojiRecent;
const FAVOURITE_KEY = STORAGE_KEYS.emojiFav;
const COLLAPSED_KEY = 'quoval.emoji.collapsed';
const RECENT_MAX = 16;
const CODE_MAX = 34;
const FAVOURITE_MAX = 40;
const COLLAPSED_MAX = 20;

function readList(key: string, max: number): string[] {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(key) ?? '[]');
    return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string' && item.length > 0 && item.length <= CODE_MAX).slice(0, max) : [];
  } catch {
    return [];
  }
}

function writeList(key: string, list: string[]): void {
  try {
    localStorage.setItem(key, JSON.stringify(list));
  } catch {
    // A full or closed storage only loses the memory, never the pick.
  }
}

export const recentEmoji = (): string[] => readList(RECENT_KEY, RECENT_MAX);
export const favouriteEmoji = (): string[] => readList(FAVOURITE_KEY, FAVOURITE_MAX);
export const collapsedSections = (): string[] => readList(COLLAPSED_KEY, COLLAPSED_MAX);

export function rememberEmoji(code: string): void {
  if (code.length > CODE_MAX) return;
  writeList(RECENT_KEY, [code, ...recentEmoji().filter((item) => item !== code)].slice(0, RECENT_MAX));
}

export function toggleFavouriteEmoji(code: string): string[] {
  const list = favouriteEmoji();
  const next = list.includes(code) ? list.filter((item) => item !== code) : [code, ...list].slice(0, FAVOURITE_MAX);
  writeList(FAVOURITE_KEY, next);
  return next;
}

export function toggleCollapsed(id: string): string[] {
  const list = collapsedSections();
  const next = list.includes(id) ? list.filter((item) => item !== id) : [...list, id].slice(-COLLAPSED_MAX);
  writeList(COLLAPSED_KEY, next);
  return next;
}
