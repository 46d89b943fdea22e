// The sections the emoji picker lists, with and without a search: the open server's emoji, other
// servers' emoji from the catalogue when asked for, and the built-in set.
import { findEmoji, type EmojiSet } from './emojiSet';

export interface PickerCustomEmoji {
  id: string;
  name: string;
  url: string;
  frozen: boolean;
}
export interface PickerCell {
  code: string;
  e?: string;
  url?: string;
  name: string;
  frozen?: boolean;
}
/** Another server's emoji as the catalogue lists them. */
export interface PickerOtherGuild {
  guildId: string;
  guildName: string;
  icon: string | null;
  emoji: { id: string; name: string; url: string }[];
}
export interface PickerSection {
  id: string;
  title: string;
  icon: string;
  /** A server's picture in place of the icon on the rail and in the heading. */
  picture?: string | null;
  cells: PickerCell[];
  /** A flat heading: not collapsible and not on the rail. */
  flat?: boolean;
}
export interface PickerInput {
  set: EmojiSet | null;
  favourites: string[];
  recents: string[];
  guildName: string | null;
  custom: PickerCustomEmoji[];
  /** The open server, whose own emoji the catalogue also lists. */
  guildId?: string | null;
  /** Other servers' emoji; null while they are not asked for or not loaded. */
  others?: PickerOtherGuild[] | null;
}

export const FROZEN_TITLE = 'Заморожено — вернётся с бустом';

const customCell = (emoji: PickerCustomEmoji): PickerCell => ({ code: `:${emoji.name}:`, url: emoji.url, name: emoji.name, frozen: emoji.frozen });

const otherCell = (emoji: PickerOtherGuild['emoji'][number]): PickerCell => ({ code: `<:${emoji.name}:${emoji.id}>`, url: emoji.url, name: emoji.name });

const otherGuilds = (input: PickerInput): PickerOtherGuild[] => (input.others ?? []).filter((guild) => guild.guildId !== input.guildId && guild.emoji.length > 0);

/** A remembered code is shown only while it still means something here. */
function resolve(code: string, input: PickerInput, byEmoji: Map<string, { e: string; n: string }>): PickerCell | null {
  const custom = /^:([a-z0-9_]{2,32}):$/.exec(code);
  if (custom) {
    const found = input.custom.find((emoji) => emoji.name === custom[1] && !emoji.frozen);
    return found ? customCell(found) : null;
  }
  const other = /^<a?:[a-z0-9_]{2,32}:([0-9a-z]{8,32})>$/.exec(code);
  if (other) {
    const found = (input.others ?? []).flatMap((guild) => guild.emoji).find((emoji) => emoji.id === other[1]);
    return found ? otherCell(found) : null;
  }
  if (/^<a?:/.test(code)) return null;
  const entry = byEmoji.get(code);
  return { code, e: code, name: entry?.n ?? code };
}

const unicodeCell = (entry: { e: string; n: string }): PickerCell => ({ code: entry.e, e: entry.e, name: entry.n });

export function pickerSections(input: PickerInput, query: string): PickerSection[] {
  const byEmoji = new Map((input.set?.ВСЕ ?? []).map((entry) => [entry.e, entry]));
  const remembered = (codes: string[]) => codes.flatMap((code) => resolve(code, input, byEmoji) ?? []);
  const open = input.custom.filter((emoji) => !emoji.frozen).map(customCell);
  const frozen = input.custom.filter((emoji) => emoji.frozen).map(customCell);
  const frozenSection = (cells: PickerCell[]): PickerSection[] => (cells.length ? [{ id: 'заморожено', title: FROZEN_TITLE, icon: '❄️', cells, flat: true }] : []);
  const text = query.trim().toLowerCase();
  if (text) {
    const matches = (cell: PickerCell) => cell.name.includes(text);
    const here = open.filter(matches);
    const elsewhere = otherGuilds(input).flatMap((guild) => guild.emoji.map(otherCell)).filter(matches);
    const found = input.set ? findEmoji(input.set, text).map(unicodeCell) : [];
    return [
      ...(here.length ? [{ id: 'этот-сервер', title: 'Этот сервер', icon: '🏠', cells: here }] : []),
      ...frozenSection(frozen.filter(matches)),
      ...(elsewhere.length ? [{ id: 'другие-серверы', title: 'Другие серверы', icon: '🌐', cells: elsewhere }] : []),
      ...(found.length ? [{ id: 'найдено', title: 'Найдено', icon: '🔎', cells: found }] : []),
    ];
  }
  const favourites = remembered(input.favourites);
  const recents = remembered(input.recents);
  return [
    ...(favourites.length ? [{ id: 'избранное', title: 'Избранное', icon: '★', cells: favourites }] : []),
    ...(recents.length ? [{ id: 'часто', title: 'Часто используемые', icon: '🕘', cells: recents }] : []),
    ...(open.length ? [{ id: 'сервер', title: input.guildName ?? 'Этот сервер', icon: '🏠', cells: open }] : []),
    ...frozenSection(frozen),
    ...otherGuilds(input).map((guild) => ({ id: `сервер:${guild.guildId}`, title: guild.guildName, icon: [...guild.guildName][0]?.toUpperCase() ?? '?', picture: guild.icon, cells: guild.emoji.map(otherCell) })),
    ...(input.set?.КАТЕГОРИИ ?? []).map((category) => ({ id: category.id, title: category.имя, icon: category.знак, cells: category.записи.map(unicodeCell) })),
  ];
}
