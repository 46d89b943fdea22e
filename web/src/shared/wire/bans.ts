// A server's bans, read page by page. A page is taken whole or not at all: one bad entry fails it.
import { z } from 'zod';
import { anyUserId } from './people';

const AT = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:\.\d{1,6})?(?:Z|[+-]\d{2}(?::?\d{2})?)$/;

/** The paging key: an ISO date-time with seconds, on a real calendar date. */
export function banPagingKeyValid(text: string): boolean {
  const match = text.length <= 40 ? AT.exec(text) : null;
  if (!match) return false;
  const [year, month, day, hour, minute, second] = match.slice(1, 7).map(Number);
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCMonth() === month - 1 && date.getUTCDate() === day && hour < 24 && minute < 60 && second < 60;
}

// Banned people are of every id form: Steam accounts, local accounts and bots alike.
export const banSchema = z.object({
  userId: anyUserId,
  name: z.string(),
  avatar: z.string().nullable(),
  reason: z.string().nullable(),
  createdAt: z.string().min(10).max(64).refine((text) => Number.isFinite(Date.parse(text)), 'invalid date'),
  at: z.string().refine(banPagingKeyValid, 'invalid paging key').optional(),
});
export type Ban = z.infer<typeof banSchema>;

export const banPageSchema = z
  .object({
    bans: z.array(banSchema).max(100),
    more: z.boolean().optional(),
    total: z.number().int().nonnegative().nullable().optional(),
  })
  .refine((page) => new Set(page.bans.map((ban) => ban.userId)).size === page.bans.length, 'repeated ban')
  .refine((page) => !page.more || page.bans.at(-1)?.at !== undefined, 'a further page without a paging key');
export type BanPage = z.infer<typeof banPageSchema>;

export interface BanCursor {
  at: string;
  id: string;
}

/** The page, or null when it is not valid or cannot advance past the cursor it was asked with. */
export function readBanPage(body: unknown, cursor: BanCursor | null): BanPage | null {
  const parsed = banPageSchema.safeParse(body);
  if (!parsed.success) return null;
  const last = parsed.data.bans.at(-1);
  if (parsed.data.more && cursor && last?.at === cursor.at && last.userId === cursor.id) return null;
  return parsed.data;
}
