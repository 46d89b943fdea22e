// What a picked sticker or favourite GIF sends, and whether the draft goes along with it.
import type { GuildSticker } from '../../../shared/wire/bots';
import type { GifFavourite } from '../../../store';

export type SentSticker = Pick<GuildSticker, 'id' | 'guildId' | 'name' | 'description' | 'url' | 'width' | 'height' | 'animated'>;

export const stickerRecord = ({ id, guildId, name, description, url, width, height, animated }: GuildSticker): SentSticker => ({ id, guildId, name, description, url, width, height, animated });

/** The draft and staged files ride along unless files are still uploading or the draft is too long. */
export const draftGoesAlong = (tiles: number, draftLength: number, limit: number): boolean => tiles === 0 && draftLength <= limit;

/** A picked emoji goes at the end of the draft, a space apart from the text before it. */
export const withEmoji = (draft: string, code: string): string => (draft === '' || /\s$/.test(draft) ? draft + code : `${draft} ${code}`);

/** A favourite that is the user's own picture goes as one attachment. */
export const favouriteAttachment = ({ url, thumbUrl, width, height, кадров }: GifFavourite): Record<string, unknown> => ({ url, thumbUrl, width, height, ...(кадров !== undefined ? { кадров } : {}) });
