// Sign-in by login and password, as one outcome the screen can show.
import { z } from 'zod';
import { type RequestOutcome } from '../../services/api/apiClient';
import { ждатьМс } from '../../services/refusals/refusalTexts';
import { postJson, taskFrom, withChallenge } from './challenge';

export type SignInResult =
  | { kind: 'ok' }
  | { kind: 'mfa'; ticket: string }
  | { kind: 'verify' | 'banned' | 'deleted' | 'network' | 'busy' | 'server' | 'captcha' | 'invalid' }
  | { kind: 'locked'; waitMs: number };

const mfaAnswer = z.object({ mfa: z.literal(true), ticket: z.string().min(1).max(512) });

function waitOf(outcome: RequestOutcome): number {
  return ждатьМс(outcome.отказ) || outcome.ждатьМс;
}

export async function classifySignIn(outcome: RequestOutcome, captchaFailed = false): Promise<SignInResult> {
  if (outcome.status === 0) return { kind: 'network' };
  if (outcome.ok) {
    const mfa = mfaAnswer.safeParse(await outcome.json());
    return mfa.success ? { kind: 'mfa', ticket: mfa.data.ticket } : { kind: 'ok' };
  }
  if (outcome.status === 429) return { kind: 'locked', waitMs: waitOf(outcome) };
  if (outcome.status === 503) return { kind: 'busy' };
  if (outcome.status >= 500) return { kind: 'server' };
  if (captchaFailed || (outcome.status === 400 && outcome.отказ?.error === 'captcha')) return { kind: 'captcha' };
  if (outcome.status === 403) {
    const code = outcome.отказ?.error;
    return { kind: code === 'banned' ? 'banned' : code === 'deleted' ? 'deleted' : 'verify' };
  }
  return { kind: 'invalid' };
}

export async function signIn(
  body: { identifier: string; password: string; app?: true },
  signal: AbortSignal,
  turnstile: string | null,
): Promise<SignInResult> {
  const first = await postJson('/auth/local/login', { ...body, turnstile }, signal);
  if (first.status === 400 && first.отказ?.error === 'captcha') {
    const challenged = await withChallenge('/auth/local/login', body, signal, turnstile, taskFrom(first.отказ.капча));
    if ('failure' in challenged) return { kind: challenged.failure === 'network' ? 'network' : 'captcha' };
    return classifySignIn(challenged.outcome);
  }
  return classifySignIn(first);
}
