// The answer of a guild's custom emoji: the list with the guild's limit; each emoji is read on its
// own, so one bad record costs only itself.
import { z } from 'zod';

export const guildEmojiSchema = z.looseObject({
  id: z.string().min(1).max(64),
  name: z.string().regex(/^[a-z0-9_]{2,32}$/),
  url: z.string().max(2048),
  createdAt: z.string().optional(),
  frozen: z.unknown().optional(),
});
export const guildEmojiListSchema = z.object({ emoji: z.array(z.unknown()), max: z.number().int().min(0) });
