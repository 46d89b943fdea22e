// Names proposed from a chosen file's name, and the cleaning of a typed emoji name.
import { SOUNDBOARD_LIMITS } from '../../../shared/limits';
import { STICKER_LIMITS } from '../../../store';

export const EMOJI_NAME = /^[a-z0-9_]{2,32}$/;
const EMOJI_NAME_MAX = 32;

const withoutExtension = (fileName: string) => fileName.replace(/\.[^.]*$/, '');
const firstCodePoints = (text: string, count: number) => Array.from(text).slice(0, count).join('');

/** What the emoji name field keeps of a typed text: lower-case Latin letters, digits and "_". */
export const typedEmojiName = (text: string): string => text.toLowerCase().replace(/[^a-z0-9_]/g, '').slice(0, EMOJI_NAME_MAX);

/** "Party Parrot.gif" → "party_parrot"; nothing when the result is not a valid name. */
export function proposedEmojiName(fileName: string): string {
  const name = withoutExtension(fileName).toLowerCase().replace(/[^a-z0-9_]/g, '_').slice(0, EMOJI_NAME_MAX);
  return EMOJI_NAME.test(name) ? name : '';
}

/** "cat_ninja-v2.png" → "cat ninja v2"; nothing under the shortest name. */
export function proposedStickerName(fileName: string): string {
  const name = firstCodePoints(withoutExtension(fileName).replace(/[_.-]+/g, ' ').trim(), STICKER_LIMITS.name.max);
  return Array.from(name).length >= STICKER_LIMITS.name.min ? name : '';
}

/** "gong_big-01.ogg" → "gong big 01", at most 32 code points. */
export const proposedSoundName = (fileName: string): string => firstCodePoints(withoutExtension(fileName).replace(/[_-]+/g, ' ').trim(), SOUNDBOARD_LIMITS.nameMax).trim();
