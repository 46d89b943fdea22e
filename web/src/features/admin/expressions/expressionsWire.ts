// The console's pages of every server's own emoji and stickers, as the service sends them.
import { z } from 'zod';

const id = z.string().min(1).max(64);
const time = z.string().max(64);
const picture = z.string().max(2048).nullable();

export const adminEmojiSchema = z.object({ id, name: z.string().max(64), url: picture, guildId: id, guildName: z.string().nullable(), createdAt: time });
export const adminStickerSchema = z.object({ id, name: z.string().max(64), url: picture, emoji: z.string().max(64), animated: z.boolean(), guildId: id, guildName: z.string().nullable(), createdAt: time });
export type AdminEmoji = z.infer<typeof adminEmojiSchema>;
export type AdminSticker = z.infer<typeof adminStickerSchema>;

export const emojiPageSchema = z.object({ emoji: z.array(adminEmojiSchema).max(200), more: z.boolean() }).transform(({ emoji, more }) => ({ rows: emoji, more }));
export const stickerPageSchema = z.object({ stickers: z.array(adminStickerSchema).max(200), more: z.boolean() }).transform(({ stickers, more }) => ({ rows: stickers, more }));
