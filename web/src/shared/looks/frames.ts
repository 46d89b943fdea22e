// Avatar frames and how a frame fits an avatar of a given size.
import { возможностьДоступна } from '../capabilities';
import { КОЛЛЕКЦИИ } from './collections';
import { DRAWN_FRAMES } from './framesData';

export interface Frame {
  ключ: string;
  имя: string;
  описание: string;
  семья: string;
  арт?: string;
}

export const РАМКИ: readonly Frame[] = Object.freeze([
  ...DRAWN_FRAMES,
  ...КОЛЛЕКЦИИ.map((entry) => ({ ключ: entry.ключ, имя: entry.имя, описание: entry.описание, семья: 'объём', арт: entry.арт })),
]);
const BY_KEY = new Map(РАМКИ.map((entry) => [entry.ключ, entry]));

export const рамка = (key: unknown): Frame | null => (typeof key === 'string' ? (BY_KEY.get(key) ?? null) : null);
export const рамкаСуществует = (key: unknown): boolean => рамка(key) !== null;
export const рамкаДоступна = (key: unknown, level: string): boolean => рамкаСуществует(key) && возможностьДоступна('рамка аватара', level);

export const BAND_PORTRAIT = 56;
export const BAND_CARD = 40;
export const BAND_ROW = 26;
export type FrameBand = 'портрет' | 'карточка' | 'строка' | 'нет';

export function полосаРамки(size: number): FrameBand {
  if (size >= BAND_PORTRAIT) return 'портрет';
  if (size >= BAND_CARD) return 'карточка';
  return size >= BAND_ROW ? 'строка' : 'нет';
}
export const толщинаРамки = (size: number): number => Math.max(2, Math.round(size * 0.055));
export const зазорРамки = (size: number): number => Math.max(1, Math.round(size * 0.035));
export const вылетРамки = (size: number): number => толщинаРамки(size) + зазорРамки(size);
