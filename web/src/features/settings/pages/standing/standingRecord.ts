// The account's standing as the service reports it, read whole before anything of it is shown.
import { z } from 'zod';
import { запрос } from '../../../../services/api/apiClient';

const text = z.string().max(2000);
const date = z.string().max(64).refine((value) => Number.isFinite(Date.parse(value)));

const violationSchema = z.object({
  id: z.string().min(1).max(128),
  active: z.boolean(),
  severity: z.enum(['light', 'medium', 'heavy']),
  severityName: text,
  reason: text,
  createdAt: date,
  expiresAt: date,
  revokedAt: date.nullable(),
  appeal: z.enum(['none', 'pending', 'upheld', 'overturned']),
});

export const standingSchema = z.object({
  level: z.number().int(),
  levelName: text,
  ladder: z.array(z.object({ level: z.number().int(), name: text, restrictions: z.array(text).max(64) })).max(16),
  toNext: z
    .object({ name: text, adds: z.array(text).max(64), weight: z.number().nonnegative(), of: z.number().nonnegative() })
    .nullable(),
  restrictions: z.array(text).max(64),
  violations: z.array(violationSchema).max(500),
  appealMax: z.number().int().min(10).max(10_000),
});

export type StandingRecord = z.infer<typeof standingSchema>;
export type Violation = z.infer<typeof violationSchema>;

export const FAILURE_TEXT = 'Не получилось. Попробуйте ещё раз.';

/** The record, or null when it was refused or does not read. */
export async function loadStanding(): Promise<StandingRecord | null> {
  const outcome = await запрос('/api/me/standing');
  if (!outcome.ok) return null;
  const parsed = standingSchema.safeParse(await outcome.json());
  return parsed.success ? parsed.data : null;
}

export type AppealResult = 'sent' | 'already-appealed' | 'failed';

export async function sendAppeal(id: string, body: string): Promise<AppealResult> {
  const outcome = await запрос(`/api/me/violations/${encodeURIComponent(id)}/appeal`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ text: body.trim() }),
  });
  if (outcome.ok) return 'sent';
  return outcome.отказ?.error === 'already-appealed' ? 'already-appealed' : 'failed';
}
