// Before a server's sound is chosen, auditioned or saved as an entrance sound, that server's set is
// read again: one check at a time, at most one per 2000 ms (or the service's wait), and the sound
// must still be there as it was offered.
import { ждатьМс, текстОтказаПоЧастоте } from '../../services/refusals/refusalTexts';
import type { Tile } from './panelSections';
import { STALE_REPLY, type SoundSet } from './soundSets';

export const CHECK_SPACING_MS = 2000;
export const CHECK_BUSY_TEXT = 'Дождитесь проверки предыдущего набора и выберите звук ещё раз.';
export const CHECK_FAILED_TEXT = 'Не удалось проверить набор звуков. Выберите звук ещё раз.';
export const SET_CHANGED_TEXT = 'Набор звуков недоступен или изменился. Выберите звук ещё раз.';
export const STALE_OWNER_TEXT = 'Выбор больше не действует.';

export interface SetCheckWorld {
  now(): number;
  /** Reads the server's set afresh. */
  load(guildId: string, owner: () => boolean): Promise<void>;
  setOf(guildId: string): SoundSet | undefined;
}

/** The sound as the fresh set holds it matches what was offered, and is not frozen. */
const sameSound = (tile: Tile, set: SoundSet) =>
  set.list.some((sound) => sound.id === tile.soundId && !sound.frozen && sound.url === tile.url && sound.startMs === tile.startMs && sound.durationMs === tile.durationMs);

export function createSetCheck(world: SetCheckWorld) {
  let running = false;
  let nextAt = 0;
  /** Null when the tile may be used; else the text that says why not. */
  return async function checkTile(tile: Tile, owner: () => boolean): Promise<string | null> {
    if (tile.guildId === null) return null;
    if (running) return CHECK_BUSY_TEXT;
    const now = world.now();
    if (now < nextAt) return текстОтказаПоЧастоте({ retryAfterMs: nextAt - now });
    running = true;
    nextAt = now + CHECK_SPACING_MS;
    try {
      await world.load(tile.guildId, owner);
    } catch {
      return CHECK_FAILED_TEXT;
    } finally {
      running = false;
    }
    if (!owner()) return STALE_OWNER_TEXT;
    const set = world.setOf(tile.guildId);
    const refused = set?.отказ ?? null;
    if (refused?.status === 429) {
      const wait = ждатьМс(refused.отказ) || refused.ждатьМс || CHECK_SPACING_MS;
      nextAt = now + wait;
      return текстОтказаПоЧастоте({ ...(refused.отказ ?? {}), retryAfterMs: wait });
    }
    if (refused === STALE_REPLY || (refused && refused.status !== 403 && refused.status !== 404)) return CHECK_FAILED_TEXT;
    return set && !refused && sameSound(tile, set) ? null : SET_CHANGED_TEXT;
  };
}
