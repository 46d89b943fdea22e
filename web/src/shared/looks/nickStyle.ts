// Nick style text "font:effect:palette", where the palette is a named one or one or two own colours.
import { возможностьДоступна } from '../capabilities';
import { разобратьЦвет, яркостьЦвета } from '../colours';
import { LIGHT_LUMINANCE, readableColour } from './contrast';
import { NICK_PALETTES } from './palettesData';

type Choice = { ключ: string; имя: string };
export const ШРИФТЫ_НИКА: readonly Choice[] = Object.freeze(
  [
    ['обычный', 'Обычный'], ['тонкий', 'Тонкий'], ['гротеск', 'Гротеск'], ['моно', 'Моно'], ['антиква', 'Антиква'],
    ['техно', 'Техно'], ['плита', 'Плита'], ['узкий', 'Узкий'], ['манга', 'Манга'], ['дидона', 'Дидона'],
    ['кристалл', 'Кристалл'], ['былина', 'Былина'], ['свиток', 'Свиток'], ['сказка', 'Сказка'],
  ].map(([ключ, имя]) => ({ ключ, имя })),
);
export const ЭФФЕКТЫ_НИКА: readonly (Choice & { движется?: true })[] = Object.freeze([
  { ключ: 'цвет', имя: 'Цвет' },
  { ключ: 'градиент', имя: 'Градиент' },
  { ключ: 'неон', имя: 'Неон' },
  { ключ: 'мультик', имя: 'Мультик' },
  { ключ: 'поп', имя: 'Поп' },
  { ключ: 'перелив', имя: 'Перелив', движется: true },
]);
export type Pair = readonly [string, string];
export interface NickPalette {
  ключ: string;
  имя: string;
  тёмная: Pair;
  светлая: Pair;
}
export const ПАЛИТРЫ_НИКА: readonly NickPalette[] = NICK_PALETTES;
export const OWN_COLOURS = 'Свои цвета';

export interface NickStyle {
  шрифт: string;
  эффект: string;
  палитра: string;
}

const STYLE_MAX = 40;
const OWN = /^(#[0-9a-f]{6})(?:,(#[0-9a-f]{6}))?$/;
const has = (list: readonly Choice[], key: string) => list.some((entry) => entry.ключ === key);
const namedPalette = (key: string) => ПАЛИТРЫ_НИКА.find((entry) => entry.ключ === key);

/** The pair of own colours of a palette part (one colour repeats), or null. */
export function своиЦветаНика(part: unknown): Pair | null {
  const match = typeof part === 'string' ? OWN.exec(part) : null;
  return match ? [match[1], match[2] ?? match[1]] : null;
}

export function разобратьСтильНика(text: unknown): NickStyle | null {
  if (typeof text !== 'string' || text.length > STYLE_MAX) return null;
  const parts = text.split(':');
  if (parts.length !== 3) return null;
  const [шрифт, эффект, палитра] = parts;
  if (!has(ШРИФТЫ_НИКА, шрифт) || !has(ЭФФЕКТЫ_НИКА, эффект)) return null;
  if (!namedPalette(палитра) && !своиЦветаНика(палитра)) return null;
  return { шрифт, эффект, палитра };
}

export function записатьСтильНика(style: NickStyle): string {
  const text = [style.шрифт, style.эффект, style.палитра].join(':');
  if (!разобратьСтильНика(text)) throw new TypeError('Некорректный стиль ника');
  return text;
}

export const стильНикаСуществует = (text: unknown): boolean => разобратьСтильНика(text) !== null;
export const стильНикаДоступен = (text: unknown, level: string): boolean => стильНикаСуществует(text) && возможностьДоступна('стиль ника', level);

/** The palette ready to draw, against `background` ("#rrggbb") when the name sits on a coloured card. */
export function палитраНика(part: string, background?: string): NickPalette | null {
  const own = своиЦветаНика(part);
  const named = namedPalette(part);
  if (!own && !named) return null;
  const base = named ?? { ключ: part, имя: OWN_COLOURS };
  const rgb = разобратьЦвет(background);
  if (rgb) {
    const luminance = яркостьЦвета(rgb);
    const light = luminance > LIGHT_LUMINANCE;
    const pair = own ?? (light ? named!.светлая : named!.тёмная);
    const adjusted = pair.map((colour) => readableColour(colour, light, luminance)) as unknown as Pair;
    return { ...base, тёмная: adjusted, светлая: adjusted };
  }
  if (named) return named;
  const on = (light: boolean) => own!.map((colour) => readableColour(colour, light)) as unknown as Pair;
  return { ...base, тёмная: on(false), светлая: on(true) };
}
