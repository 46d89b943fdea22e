// A page of the audit log, read whole: a malformed entry, an unknown action, a repeated id or a
// cursor that is not the last entry's (or repeats the one asked for) refuses the page.
import { z } from 'zod';
import { этоДействиеЖурнала } from '../../../shared/vocabularies';

const id = z.string().min(1).max(64);
const metaValue = z.union([z.null(), z.string(), z.boolean(), z.number().finite()]);

export const auditEntrySchema = z.object({
  id,
  actorId: id,
  actorName: z.string(),
  action: z.string().refine(этоДействиеЖурнала),
  targetType: z.enum(['user', 'channel', 'category', 'role', 'emoji', 'sticker', 'guild', 'thread']),
  targetId: z.string().nullable(),
  targetName: z.string().nullable(),
  reason: z.string().nullable(),
  metadata: z
    .record(z.string(), metaValue)
    .refine((record) => Object.keys(record).length <= 64)
    .nullable()
    .optional(),
  createdAt: z
    .string()
    .max(64)
    .refine((text) => Number.isFinite(Date.parse(text))),
});
export type AuditEntry = z.infer<typeof auditEntrySchema>;

const pageSchema = z.object({ entries: z.array(auditEntrySchema).max(50), next: id.nullable() });
export type AuditPage = z.infer<typeof pageSchema>;

export function readAuditPage(body: unknown, asked: string | null): AuditPage | null {
  const parsed = pageSchema.safeParse(body);
  if (!parsed.success) return null;
  const { entries, next } = parsed.data;
  if (new Set(entries.map((entry) => entry.id)).size !== entries.length) return null;
  if (next !== null && (entries.length === 0 || next !== entries.at(-1)?.id || next === asked)) return null;
  return parsed.data;
}

/** The metadata value as text, or null when absent. */
export function metaText(entry: AuditEntry, key: string): string | null {
  const value = entry.metadata?.[key];
  if (value === null || value === undefined || value === '') return null;
  return String(value);
}
