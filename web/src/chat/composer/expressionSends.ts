// What a picked sticker sends, and whether the draft goes along with it.
import type { GuildSticker } from '../../shared/wire/bots';

export type SentSticker = Pick<GuildSticker, 'id' | 'guildId' | 'name' | 'description' | 'url' | 'width' | 'height' | 'animated'>;

export const stickerRecord = ({ id, guildId, name, description, url, width, height, animated }: GuildSticker): SentSticker => ({ id, guildId, name, description, url, width, height, animated });

/** The draft and staged files ride along unless files are still uploading or the draft is too long. */
export const draftGoesAlong = (tiles: number, draftLength: number, limit: number): boolean => tiles === 0 && draftLength <= limit;

/** A picked emoji goes at the end of the draft, a space apart from the text before it. */
export const withEmoji = (draft: string, code: string): string => (draft === '' || /\s$/.test(draft) ? draft + code : `${draft} ${code}`);
