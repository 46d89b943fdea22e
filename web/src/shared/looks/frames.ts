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

export const УРОВЕНЬ_РАМКИ = 'подписка';
export const РАМКИ: readonly Frame[] = Object.freeze([
  ...DRAWN_FRAMES,
  ...КОЛЛЕКЦИИ.map((entry) => ({ ключ: entry.ключ, имя: entry.имя, описание: entry.описание, семья: 'объём', арт: entry.арт })),
]);
const BY_KEY = new Map(РАМКИ.map((entry) => [entry.ключ, entry]));

export const рамка = (key: unknown): Frame | null => (typeof key === 'string' ? (BY_KEY.get(key) ?? null) : null);
export const рамкаСуществует = (key: unknown): boolean => рамка(key) !== null;
export const рамкаДоступна = (key: unknown, level: string): boolean => рамкаСуществует(key) && возможностьДоступна('рамка аватара', level);

export const ПОЛОСА_ПОРТРЕТ = 56;
export const ПОЛОСА_КАРТОЧКА = 40;
export const ПОЛОСА_СТРОКА = 26;
export type FrameBand = 'портрет' | 'карточка' | 'строка' | 'нет';

export function полосаРамки(size: number): FrameBand {
  if (size >= ПОЛОСА_ПОРТРЕТ) return 'портрет';
  if (size >= ПОЛОСА_КАРТОЧКА) return 'карточка';
  return size >= ПОЛОСА_СТРОКА ? 'строка' : 'нет';
}
export const толщинаРамки = (size: number): number => Math.max(2, Math.round(size * 0.055));
export const зазорРамки = (size: number): number => Math.max(1, Math.round(size * 0.035));
export const вылетРамки = (size: number): number => толщинаРамки(size) + зазорРамки(size);
