// The tiles of the soundboard panel, grouped as the panel shows them, and the search over names.
import { BUILTIN_SOUNDS } from '../../shared/vocabularies';
import type { SoundRecord } from '../../shared/wire/soundboard';

export interface Tile {
  /** "{guildId}:{soundId}" or the built-in id. */
  key: string;
  soundId: string;
  guildId: string | null;
  name: string;
  emoji: string;
  durationMs: number;
  url?: string;
  startMs?: number;
  volume: number;
  /** Why the tile cannot be played, when it cannot. */
  lockReason: string | null;
}
export interface Section {
  id: string;
  title: string;
  tiles: Tile[];
}

export const FROZEN_REASON = 'Звук заморожен на сервере и сейчас недоступен.';

const builtinTiles = (group: 'fun' | 'melody'): Tile[] =>
  BUILTIN_SOUNDS.filter((sound) => sound.группа === group).map((sound) => ({
    key: sound.id,
    soundId: sound.id,
    guildId: null,
    name: sound.имя,
    emoji: sound.эмодзи,
    durationMs: sound.durationMs,
    volume: 1,
    lockReason: null,
  }));

export const tileOf = (sound: SoundRecord & { frozen?: boolean }): Tile => ({
  key: `${sound.guildId}:${sound.id}`,
  soundId: sound.id,
  guildId: sound.guildId,
  name: sound.name,
  emoji: sound.emoji && 'unicode' in sound.emoji ? sound.emoji.unicode : '',
  durationMs: sound.durationMs,
  url: sound.url,
  startMs: sound.startMs,
  volume: sound.volume,
  lockReason: sound.frozen ? FROZEN_REASON : null,
});

/** Lower case with "ё" read as "е", so that a search finds either spelling. */
export const searchForm = (text: string): string => text.toLocaleLowerCase('ru').replaceAll('ё', 'е').trim();

export interface SectionInput {
  favourites: readonly string[];
  current: { guildId: string; name: string | null; sounds: readonly (SoundRecord & { frozen?: boolean })[] } | null;
  others: readonly { guildId: string; name: string; sounds: readonly SoundRecord[] }[];
  search: string;
}

export function panelSections({ favourites, current, others, search }: SectionInput): Section[] {
  const sections: Section[] = [
    { id: 'fun', title: 'Звуки QUORIN', tiles: builtinTiles('fun') },
    { id: 'melody', title: 'Мелодии QUORIN', tiles: builtinTiles('melody') },
  ];
  if (current) sections.push({ id: `g:${current.guildId}`, title: current.name ?? 'Этот сервер', tiles: current.sounds.map(tileOf) });
  for (const other of others) if (other.guildId !== current?.guildId && other.sounds.length > 0) sections.push({ id: `g:${other.guildId}`, title: other.name, tiles: other.sounds.map(tileOf) });
  const byKey = new Map(sections.flatMap((section) => section.tiles.map((tile) => [tile.key, tile] as const)));
  const liked = favourites.map((key) => byKey.get(key)).filter((tile): tile is Tile => tile !== undefined);
  if (liked.length > 0) sections.unshift({ id: 'favourites', title: 'Избранное', tiles: liked });
  const wanted = searchForm(search);
  if (wanted === '') return sections;
  return sections.map((section) => ({ ...section, tiles: section.tiles.filter((tile) => searchForm(tile.name).includes(wanted)) })).filter((section) => section.tiles.length > 0);
}

/** The favourites after toggling one tile: newest first, at most 100. */
export function toggledFavourite(favourites: readonly string[], key: string): string[] {
  return favourites.includes(key) ? favourites.filter((item) => item !== key) : [key, ...favourites].slice(0, 100);
}
