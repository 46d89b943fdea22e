// The tiles of the entrance-sound picker: every built-in sound, then each of the user's servers
// with sounds, a server's sound locked while the list of them cannot be trusted or its fresh set
// lacks it, and the list's state line.
import { BUILTIN_SOUNDS } from '../../shared/vocabularies';
import { FROZEN_REASON, searchForm, tileOf, type Section, type Tile } from './panelSections';
import { isFresh, type MySounds, type SoundSet } from './soundSets';

export const RELOAD_SETS_REASON = 'Набор звуков нужно загрузить заново.';
export const SOUND_GONE_REASON = 'Этот звук больше недоступен.';

export type ListState = 'грузится' | 'отказ' | 'не загружены' | 'пусто' | 'не найдено' | null;

export interface EntranceInput {
  mine: MySounds;
  sets: Readonly<Record<string, SoundSet>>;
  nameOf(guildId: string): string | null;
  search: string;
}

const builtinTiles = (): Tile[] =>
  BUILTIN_SOUNDS.map((sound) => ({ key: sound.id, soundId: sound.id, guildId: null, name: sound.имя, emoji: sound.эмодзи, durationMs: sound.durationMs, volume: 1, lockReason: null }));

function lockOf(tile: Tile, input: EntranceInput): string | null {
  if (input.mine.грузится || input.mine.отказ) return RELOAD_SETS_REASON;
  const set = tile.guildId === null ? undefined : input.sets[tile.guildId];
  if (!set || set.отказ || !isFresh(set)) return null;
  const fresh = set.list.find((sound) => sound.id === tile.soundId);
  if (!fresh) return SOUND_GONE_REASON;
  return fresh.frozen ? FROZEN_REASON : null;
}

export function entranceSections(input: EntranceInput): { sections: Section[]; state: ListState } {
  const byGuild = new Map<string, Tile[]>();
  for (const sound of input.mine.sounds) {
    const tile = tileOf(sound);
    byGuild.set(sound.guildId, [...(byGuild.get(sound.guildId) ?? []), { ...tile, lockReason: lockOf(tile, input) }]);
  }
  const all: Section[] = [{ id: 'builtin', title: 'Звуки QUORIN', tiles: builtinTiles() }];
  for (const [guildId, tiles] of byGuild) all.push({ id: `g:${guildId}`, title: input.nameOf(guildId) ?? 'Сервер', tiles });
  const wanted = searchForm(input.search);
  const sections = wanted === '' ? all : all.map((section) => ({ ...section, tiles: section.tiles.filter((tile) => searchForm(tile.name).includes(wanted)) })).filter((section) => section.tiles.length > 0);
  const { mine } = input;
  const state: ListState =
    wanted !== '' && sections.length === 0
      ? 'не найдено'
      : mine.грузится && mine.sounds.length === 0
        ? 'грузится'
        : mine.отказ
          ? 'отказ'
          : mine.при === 0 && !mine.грузится
            ? 'не загружены'
            : byGuild.size === 0 && !mine.грузится
              ? 'пусто'
              : null;
  return { sections, state };
}
