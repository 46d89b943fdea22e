// The staff side's support answers.
import { z } from 'zod';

const id = z.string().min(1).max(64);
export const TICKET_STATUSES = ['open', 'waiting_user', 'closed'] as const;
const status = z.enum(TICKET_STATUSES);

export const queueRowSchema = z.object({ id, subject: z.string().max(100), status, userId: z.string(), userName: z.string().nullable(), userAvatar: z.string().nullable(), adminUnread: z.boolean() });
// Older services answer the plain list.
export const queueSchema = z.union([
  z.array(queueRowSchema).max(50).transform((строки) => ({ строки, ещё: false, курсор: null })),
  z.object({ строки: z.array(queueRowSchema).max(50), ещё: z.boolean(), курсор: z.string().min(1).max(512).nullable() }),
]);

export const supportMessageSchema = z.object({ id, authorRole: z.enum(['user', 'admin']), body: z.string().max(2000), createdAt: z.string().max(64) });
export const staffTicketSchema = z.object({
  ticket: z.object({ id, category: z.enum(['bug', 'account', 'voice', 'other']), subject: z.string().max(100), status, userId: z.string() }),
  userName: z.string().nullable(),
  messages: z.array(supportMessageSchema).max(200),
});

export const CATEGORY_LABELS = { bug: 'Ошибка или баг', account: 'Аккаунт и вход', voice: 'Звонки и звук', other: 'Другой вопрос' } as const;
export const STAFF_STATUS_LABELS = { open: 'Ждёт ответа', waiting_user: 'Ответ отправлен', closed: 'Закрыто' } as const;
