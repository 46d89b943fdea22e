// A person's support answers, each checked whole before it is shown.
import { z } from 'zod';

const id = z.string().min(1).max(64);
const time = z.string().max(64);
export const CATEGORIES = ['bug', 'account', 'voice', 'other'] as const;
export type Category = (typeof CATEGORIES)[number];
export const CATEGORY_LABELS: Record<Category, string> = { bug: 'Ошибка или баг', account: 'Аккаунт и вход', voice: 'Звонки и звук', other: 'Другой вопрос' };
export const USER_STATUS_LABELS = { open: 'Ждёт поддержки', waiting_user: 'Есть ответ', closed: 'Закрыто' } as const;

export const ticketSchema = z.object({
  id,
  category: z.enum(CATEGORIES),
  subject: z.string().max(100),
  status: z.enum(['open', 'waiting_user', 'closed']),
  unread: z.boolean(),
  createdAt: time,
  updatedAt: time,
  lastMessageAt: time,
});
export type Ticket = z.infer<typeof ticketSchema>;

const PAGE_MAX = 50;
const uniqueIds = (rows: { id: string }[]) => new Set(rows.map((row) => row.id)).size === rows.length;

/** A list page; a plain array comes from older services and has no paging. */
export function readTicketPage(body: unknown, sentCursor: string | null): { rows: Ticket[]; cursor: string | null } | null {
  if (Array.isArray(body)) {
    const rows = z.array(ticketSchema).max(PAGE_MAX).safeParse(body);
    return rows.success && uniqueIds(rows.data) ? { rows: rows.data, cursor: null } : null;
  }
  const page = z.object({ строки: z.array(ticketSchema).max(PAGE_MAX), ещё: z.boolean(), курсор: z.string().min(1).max(512).nullable() }).safeParse(body);
  if (!page.success || !uniqueIds(page.data.строки)) return null;
  const { строки, ещё, курсор } = page.data;
  if (ещё !== (курсор !== null)) return null;
  if (ещё && (строки.length === 0 || курсор === sentCursor)) return null;
  return { rows: строки, cursor: курсор };
}

export const threadSchema = z.object({
  ticket: ticketSchema,
  messages: z.array(z.object({ id, authorRole: z.enum(['user', 'admin']), body: z.string().max(2000), createdAt: time })).max(200).refine(uniqueIds),
});
export type Thread = z.infer<typeof threadSchema>;
