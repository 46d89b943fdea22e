// A server tag's rules: its letters, the icons and the packs that open them by level, a palette
// that stays readable on both themes, and the look a tag keeps at a level below its decorations.
import { УРОВНИ_СЕРВЕРА } from './ceilings';
import { отношениеЯркостей, разобратьЦвет } from './colours';

export const GUILD_TAG_LIMITS = { minLevel: 1, text: 4, renameMs: 86_400_000, recoveryMs: 2_592_000_000, batch: 64 } as const;

export const GUILD_TAG_PACKS = [
  { key: 'base', name: 'Основные', level: 1 },
  { key: 'beasts', name: 'Звери', level: 2 },
  { key: 'nature', name: 'Природа', level: 2 },
  { key: 'power', name: 'Сила', level: 3 },
] as const;
export type GuildTagPack = (typeof GUILD_TAG_PACKS)[number]['key'];

/** Each icon: its name, its pack, and its natural main and accent colours. */
export const GUILD_TAG_ICON_TABLE = {
  leaf: ['Лист', 'base', '#5fbf55', '#e4e86a'],
  sword: ['Меч', 'base', '#9db4d3', '#f2b84b'],
  heart: ['Сердце', 'base', '#f2557a', '#ffd6e0'],
  flame: ['Огонь', 'base', '#ff8a2b', '#ffe14d'],
  drop: ['Капля', 'base', '#46a6ff', '#d4f1ff'],
  skull: ['Череп', 'base', '#e9e4d4', '#ff5d6c'],
  moon: ['Полумесяц', 'base', '#a98bff', '#ff9ad5'],
  bolt: ['Молния', 'base', '#ffd23f', '#ff9a3c'],
  spark: ['Искра', 'base', '#ffc93c', '#7fd8ff'],
  mushroom: ['Гриб', 'base', '#ff4d4d', '#fff1dc'],
  cat: ['Кот', 'beasts', '#ffa94d', '#7be38a'],
  fox: ['Лис', 'beasts', '#ff7a2f', '#fff0e0'],
  frog: ['Лягушка', 'beasts', '#5bd16a', '#ffe36b'],
  paw: ['Лапа', 'beasts', '#d39a6a', '#ff9ec7'],
  clover: ['Клевер', 'nature', '#3fc46a', '#ffd84d'],
  rose: ['Роза', 'nature', '#ff4f73', '#ffd0dc'],
  cactus: ['Кактус', 'nature', '#5ccf7a', '#ff8d4d'],
  snowflake: ['Снежинка', 'nature', '#8fd8ff', '#f4fbff'],
  crown: ['Корона', 'power', '#ffc83d', '#ff5577'],
  gem: ['Кристалл', 'power', '#c48cff', '#7ff3ff'],
  trophy: ['Кубок', 'power', '#ffc23d', '#c9d3e0'],
  rocket: ['Ракета', 'power', '#e6ebf2', '#ff5a4f'],
} as const satisfies Record<string, readonly [string, GuildTagPack, string, string]>;
export type GuildTagIcon = keyof typeof GUILD_TAG_ICON_TABLE;
export const GUILD_TAG_ICONS = Object.keys(GUILD_TAG_ICON_TABLE) as [GuildTagIcon, ...GuildTagIcon[]];
export const GUILD_TAG_FALLBACK_ICON: GuildTagIcon = 'spark';

const iconEntry = (icon: string) => (Object.hasOwn(GUILD_TAG_ICON_TABLE, icon) ? GUILD_TAG_ICON_TABLE[icon as GuildTagIcon] : null);

export function guildTagIconLevel(icon: string): number {
  const entry = iconEntry(icon);
  return entry ? (GUILD_TAG_PACKS.find((pack) => pack.key === entry[1])?.level ?? 99) : 99;
}

const levelIndex = (level: unknown): number => (УРОВНИ_СЕРВЕРА as readonly unknown[]).indexOf(level);

/** The base pack is always open, so a tag never loses its icon altogether. */
export const guildTagIconOpen = (icon: string, level: unknown): boolean => guildTagIconLevel(icon) <= Math.max(levelIndex(level), 1);

export function guildTagNative(icon: string): { color: string; accent: string } {
  const entry = iconEntry(icon) ?? GUILD_TAG_ICON_TABLE[GUILD_TAG_FALLBACK_ICON];
  return { color: entry[2], accent: entry[3] };
}

export const GUILD_TAG_BACKGROUNDS = [
  [50, 51, 57],
  [255, 255, 255],
] as const;
const GREY = '#848484';

/** The worse of the ratios against the dark and the light backdrop; 0 for an unreadable colour. */
export function guildTagContrast(colour: string): number {
  const rgb = разобратьЦвет(colour);
  return rgb ? Math.min(...GUILD_TAG_BACKGROUNDS.map((backdrop) => отношениеЯркостей(rgb, backdrop))) : 0;
}

const hex = (rgb: readonly number[]) => `#${rgb.map((channel) => channel.toString(16).padStart(2, '0')).join('')}`;

/** The colour blended toward grey by the smallest of 32 steps that reads on both backdrops. */
export function visibleGuildTagColor(colour: string): string {
  const rgb = разобратьЦвет(colour);
  if (!rgb) return GREY;
  for (let step = 0; step <= 32; step += 1) {
    const blend = hex(rgb.map((channel) => Math.round(channel + ((132 - channel) * step) / 32)));
    if (guildTagContrast(blend) >= 3) return blend;
  }
  return GREY;
}

const BASE_COLOURS = ['#cb688a', '#cf6b5c', '#c67333', '#aa821d', '#8c8d28', '#579748', '#27997a', '#19969c', '#2691c4', '#6286d8', '#927ad2', '#b46fb8', '#c76998'];
export const GUILD_TAG_COLORS = BASE_COLOURS.map(visibleGuildTagColor);
export const GUILD_TAG_COLOR_NAMES = ['Роза', 'Коралл', 'Оранжевый', 'Охра', 'Олива', 'Зелёный', 'Бирюза', 'Морской', 'Голубой', 'Синий', 'Фиалка', 'Сирень', 'Малина'] as const;

export function nearestGuildTagColor(colour: string): string {
  const rgb = разобратьЦвет(colour) ?? [132, 132, 132];
  let best = GREY;
  let bestDistance = Infinity;
  for (const candidate of GUILD_TAG_COLORS) {
    const other = разобратьЦвет(candidate)!;
    const distance = other.reduce((sum, channel, i) => sum + (channel - rgb[i]) ** 2, 0);
    if (distance < bestDistance) [best, bestDistance] = [candidate, distance];
  }
  return best;
}

export const GUILD_TAG_LETTERS = { plain: 'Обычные', tinted: 'Цветом значка', gradient: 'Переливом' } as const;
export const GUILD_TAG_FONT_NAMES = { обычный: 'Обычный', гротеск: 'Гротеск', моно: 'Моно', антиква: 'Антиква' } as const;
export const GUILD_TAG_FONTS = Object.keys(GUILD_TAG_FONT_NAMES) as [keyof typeof GUILD_TAG_FONT_NAMES, ...(keyof typeof GUILD_TAG_FONT_NAMES)[]];
export type GuildTagLetters = keyof typeof GUILD_TAG_LETTERS;
export type GuildTagFont = (typeof GUILD_TAG_FONTS)[number];
export const GUILD_TAG_PERK_LEVELS = { accent: 2, font: 2, tinted: 2, letters: 3 } as const;

export const guildTagLevelEligible = (level: unknown): boolean => levelIndex(level) >= GUILD_TAG_LIMITS.minLevel;

export interface GuildTagLookInput {
  text: string;
  icon: string;
  color: string | null;
  accent: string | null;
  letters: GuildTagLetters;
  font: GuildTagFont;
}

/** What a tag shows at a level; the stored choices stay and come back with the level. */
export function guildTagLook<T extends GuildTagLookInput>(config: T, level: unknown): T {
  const index = levelIndex(level);
  const letters = config.letters === 'gradient' ? (index >= GUILD_TAG_PERK_LEVELS.letters ? 'gradient' : 'plain') : config.letters === 'tinted' && index < GUILD_TAG_PERK_LEVELS.tinted ? 'plain' : config.letters;
  return {
    ...config,
    icon: guildTagIconOpen(config.icon, level) ? config.icon : GUILD_TAG_FALLBACK_ICON,
    accent: config.color !== null && index >= GUILD_TAG_PERK_LEVELS.accent ? config.accent : null,
    letters,
    font: index >= GUILD_TAG_PERK_LEVELS.font ? config.font : 'обычный',
  };
}

/** The colours a tag paints with: its own, else the icon's natural ones. */
export function цветаТега(config: { icon: string; color: string | null; accent: string | null }): { color: string; accent: string | null } {
  return config.color !== null ? { color: config.color, accent: config.accent } : guildTagNative(config.icon);
}
