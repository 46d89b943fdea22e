// The looks tab's answers: who wears what, the items off the shelves, the wearers of one item and
// one person's worn items.
import { z } from 'zod';
import { видУкрашения, type DecorKind } from '../../../shared/looks';

const count = z.number().int().nonnegative();
const kind = z.string().refine(видУкрашения) as unknown as z.ZodType<DecorKind>;
const item = z.string().min(1).max(200);
const time = z.string().max(64);

export const shelfEntrySchema = z.object({ вид: kind, вещь: item, когда: time });
export type ShelfEntry = z.infer<typeof shelfEntrySchema>;
export const shelfSchema = z.object({ полка: z.array(shelfEntrySchema).max(1000) });

export const looksSummarySchema = z.object({
  строки: z.array(z.object({ вид: kind, вещь: item, профиль: count, погасло: count, серверы: count })).max(2000),
  полка: z.array(shelfEntrySchema).max(1000),
});
export type LooksSummary = z.infer<typeof looksSummarySchema>;

export const wearersSchema = z.object({
  люди: z.array(
    z.object({
      steamId64: z.string().min(1).max(64),
      name: z.string(),
      avatar: z.string().nullable(),
      online: z.boolean(),
      username: z.string().nullable(),
      подписка: z.boolean(),
      вПрофиле: z.boolean(),
      серверов: count,
      lastSeenAt: time.nullable(),
    }),
  ).max(500),
  всего: count,
});

const worn = z.record(z.string(), z.string().max(400));
export const userLooksSchema = z.object({
  профиль: worn,
  подписка: z.boolean(),
  серверы: z.array(z.object({ guildId: z.string().min(1).max(64), guildName: z.string(), надето: worn })).max(200),
});
export type UserLooks = z.infer<typeof userLooksSchema>;
