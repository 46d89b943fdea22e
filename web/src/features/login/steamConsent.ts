// The pending Steam sign-in that waits for the person's consent, and the answer to it.
import { z } from 'zod';
import { type RequestOutcome, запрос } from '../../services/api/apiClient';
import { ждатьМс } from '../../services/refusals/refusalTexts';
import { LEGAL_VERSION } from '../../shared/limits';
import { postJson, taskFrom, withChallenge } from './challenge';

const pendingSchema = z.object({
  view: z.string().max(512).optional(),
  pendingRef: z.string().max(512).optional(),
  isNew: z.boolean(),
  name: z.string().max(256),
  avatar: z.string().max(2048).nullable(),
});
export type PendingSteam = z.infer<typeof pendingSchema>;

export type ConsentResult = { kind: 'ok' } | { kind: 'expired' | 'deleted' | 'banned' | 'captcha' | 'other' } | { kind: 'busy' | 'locked'; waitMs: number };

export async function loadPendingSteam(): Promise<PendingSteam | null> {
  const outcome = await запрос('/auth/steam/pending');
  if (!outcome.ok) return null;
  const parsed = pendingSchema.safeParse(await outcome.json());
  return parsed.success ? parsed.data : null;
}

export function classifyConsent(outcome: RequestOutcome): ConsentResult {
  if (outcome.ok) return { kind: 'ok' };
  const error = outcome.отказ?.error;
  const waitMs = ждатьМс(outcome.отказ) || outcome.ждатьМс;
  if (outcome.status === 429 || error === 'too-fast') return { kind: 'locked', waitMs };
  if (outcome.status === 410 || error === 'expired') return { kind: 'expired' };
  if (error === 'deleted' || error === 'banned') return { kind: error };
  if (outcome.status === 400 && error === 'captcha') return { kind: 'captcha' };
  if (outcome.status === 503) return { kind: 'busy', waitMs };
  return { kind: 'other' };
}

/** Posts the answer; a request for a proof of work is met once. */
export async function answerConsent(pending: PendingSteam, accepted: boolean, signal?: AbortSignal): Promise<ConsentResult> {
  const body = { accepted, legalVersion: LEGAL_VERSION, view: pending.view, pendingRef: pending.pendingRef };
  const first = await postJson('/auth/steam/consent', body, signal);
  if (first.status === 400 && first.отказ?.error === 'captcha') {
    const challenged = await withChallenge('/auth/steam/consent', body, signal, null, taskFrom(first.отказ.капча));
    return 'failure' in challenged ? { kind: challenged.failure === 'network' ? 'other' : 'captcha' } : classifyConsent(challenged.outcome);
  }
  return classifyConsent(first);
}
