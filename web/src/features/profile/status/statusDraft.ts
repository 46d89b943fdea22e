// What the custom status dialog saves: nothing to clear, or the trimmed text with its emoji and the
// expiry the chosen clear-after gives; a status the service would refuse says why instead.
import { customStatusSchema, type CustomStatus } from '../../../shared/wire/people';
import { clearAfterTime } from './statusTimes';

export const KEEP = 'keep';

/** The clear-after choice a dialog opens with. */
export const firstClearAfter = (initial: CustomStatus | null): string => (initial?.until ? KEEP : initial ? '0' : '1440');

export const canSave = (text: string, emoji: string, initial: CustomStatus | null): boolean => text.trim() !== '' || emoji !== '' || initial !== null;

export type StatusSave = { ok: true; value: CustomStatus | null } | { ok: false; error: string };

export function statusToSave(text: string, emoji: string, choice: string, initial: CustomStatus | null, now: number): StatusSave {
  if (text.trim() === '' && emoji === '') return { ok: true, value: null };
  const until = choice === KEEP ? (initial?.until ?? null) : clearAfterTime(choice, now);
  const parsed = customStatusSchema.safeParse({ text: text.trim(), ...(emoji ? { emoji } : {}), until });
  return parsed.success ? { ok: true, value: parsed.data } : { ok: false, error: parsed.error.issues[0]?.message ?? 'Статус не подходит.' };
}
