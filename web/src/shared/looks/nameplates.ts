// Nameplates: a gradient behind a person's row, with a collection's art at the right edge.
import { возможностьДоступна } from '../capabilities';
import { разобратьЦвет } from '../colours';
import { КОЛЛЕКЦИИ } from './collections';
import { GRADIENT_PLATES } from './platesData';

export interface Nameplate {
  ключ: string;
  имя: string;
  описание: string;
  семья: string;
  от: string;
  до: string;
  наклон: number;
  арт?: string;
}

const faint = (accent: string): string => `rgba(${(разобратьЦвет(accent) ?? [0, 0, 0]).join(', ')}, 0.14)`;

export const ПОДЛОЖКИ: readonly Nameplate[] = Object.freeze([
  ...GRADIENT_PLATES,
  ...КОЛЛЕКЦИИ.map((entry) => ({
    ключ: entry.ключ,
    имя: entry.имя,
    описание: entry.описание,
    семья: 'объём',
    от: 'rgba(0, 0, 0, 0)',
    до: faint(entry.акцент),
    наклон: 90,
    арт: entry.арт,
  })),
]);
const BY_KEY = new Map(ПОДЛОЖКИ.map((entry) => [entry.ключ, entry]));

export const подложка = (key: unknown): Nameplate | null => (typeof key === 'string' ? (BY_KEY.get(key) ?? null) : null);
export const подложкаСуществует = (key: unknown): boolean => подложка(key) !== null;
export const подложкаДоступна = (key: unknown, level: string): boolean => подложкаСуществует(key) && возможностьДоступна('подложка имени', level);

export function фонПодложки(key: unknown): string | null {
  const plate = подложка(key);
  return plate ? `linear-gradient(${plate.наклон}deg, ${plate.от}, ${plate.до})` : null;
}
