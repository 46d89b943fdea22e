// The last body height of each person's popover, so that its skeleton takes about the room the card
// will: at most 300 people, only sane numbers read, the skeleton no taller than 96 px.
const KEY = 'quoval_высоты_профилей';
const OBSOLETE_KEY = 'quoval_высота_профиля';
const PEOPLE_MAX = 300;
const HEIGHT_LIMIT = 600;
export const SKELETON_MAX = 96;

const sane = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0 && value < HEIGHT_LIMIT;

function read(): Map<string, number> {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(KEY) ?? '{}');
    if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return new Map();
    return new Map(Object.entries(stored).filter((entry): entry is [string, number] => sane(entry[1])));
  } catch {
    return new Map();
  }
}

/** Drops the single-height key an earlier version kept. */
export const forgetObsoleteHeight = (): void => localStorage.removeItem(OBSOLETE_KEY);

/** The skeleton's body height for the person, or null when none was kept. */
export function skeletonHeight(id: string): number | null {
  const height = read().get(id);
  return height === undefined ? null : Math.min(height, SKELETON_MAX);
}

/** Keeps the person's body height as the newest entry, dropping the oldest beyond 300. */
export function rememberHeight(id: string, height: number): void {
  if (!sane(height)) return;
  const heights = read();
  heights.delete(id);
  heights.set(id, Math.round(height));
  while (heights.size > PEOPLE_MAX) heights.delete(heights.keys().next().value as string);
  try {
    localStorage.setItem(KEY, JSON.stringify(Object.fromEntries(heights)));
  } catch {
    // A full storage only costs the next skeleton its size.
  }
}
