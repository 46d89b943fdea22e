// Which chosen files become sticker drafts: only pictures, no more than the free places left for
// drafts and the batch, with the line that says what was left out.
import { STICKER_LIMITS } from '../../../store';

export const STICKER_TYPES = ['image/png', 'image/apng', 'image/gif', 'image/webp', 'image/jpeg'];

export interface Taken<T> {
  files: T[];
  note: string | null;
}

/** `freePlaces` counts the library's free places; `openDrafts` the drafts already waiting. */
export function takeStickerFiles<T extends { type: string }>(given: readonly T[], freePlaces: number, openDrafts: number): Taken<T> {
  const pictures = given.filter((file) => file.type.startsWith('image/'));
  const room = Math.min(Math.max(0, freePlaces - openDrafts), STICKER_LIMITS.batch);
  if (room === 0) return { files: [], note: freePlaces <= 0 ? 'Места для стикеров кончились.' : 'Сначала добавьте уже выбранные.' };
  const files = pictures.slice(0, room);
  return { files, note: pictures.length > files.length ? `Взяли ${files.length} из ${pictures.length}: больше мест сейчас нет.` : null };
}
