// Evidence of a report or of the message feed: chat attachments with how long their addresses
// still open, as milliseconds left or as an instant.
import { z } from 'zod';
import { attachmentSchema } from '../../../shared/wire/chat';

const accessTime = z.object({
  evidenceTtlMs: z.number().int().min(0).optional(),
  evidenceExpiresAt: z.number().int().min(0).optional(),
});
export const evidenceSchema = z.intersection(attachmentSchema, accessTime);
export type Evidence = z.infer<typeof evidenceSchema>;

/**
 * The instant the first of the addresses stops opening, on the page's clock as of `now` (when the
 * answer was read); null when none says.
 */
export function evidenceDeadline(items: readonly Evidence[], now: number): number | null {
  let left: number | null = null;
  for (const item of items) {
    const own = item.evidenceTtlMs ?? (item.evidenceExpiresAt !== undefined ? item.evidenceExpiresAt - now : null);
    if (own !== null && (left === null || own < left)) left = own;
  }
  return left === null ? null : now + left;
}

/** What the evidence state hangs on: a change of any of these starts it afresh. */
export const evidenceSignature = (items: readonly Evidence[]): string => JSON.stringify(items.map((item) => [item.url, item.thumbUrl, item.spoiler ?? false, item.name ?? '', item.description ?? '']));
