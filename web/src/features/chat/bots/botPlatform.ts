// The one door to the bot platform: nothing cached, the portal header and a JSON body on every
// change, a read retried once on a short conflict, and every failure as a `BotPortalError` that
// says whether a change may have happened (uncertain) or a read may simply be repeated (retryable).
import type { z } from 'zod';
import { запрос, type RequestOutcome } from '../../../services/api/apiClient';
import { ждатьМс, текстКодаОтказа, текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { botsFeatureEnabled } from '../../../services/session/featureFlags';

const RETRY_LIMIT_MS = 2000;

export class BotPortalError extends Error {
  /** `message`: what the person reads; `status` 0 when no answer came or nothing was sent. */
  constructor(
    readonly code: string,
    message: string,
    readonly status = 0,
    readonly uncertain = false,
    readonly retryable = false,
  ) {
    super(message);
    this.name = 'BotPortalError';
  }
  get text(): string {
    return this.message;
  }
}

/** The words of one of the platform's or the client's own codes. */
export const botErrorText = (code: string): string => текстКодаОтказа({ error: code }) ?? 'Не получилось. Попробуйте ещё раз.';
export const botError = (code: string, uncertain = false): BotPortalError => new BotPortalError(code, botErrorText(code), 0, uncertain);

export const botPath = (applicationId: string): string => `/api/bot-platform/apps/${encodeURIComponent(applicationId)}`;

function refusalOf(outcome: RequestOutcome, method: string): BotPortalError {
  const refusal = outcome.отказ;
  const code = typeof refusal?.error === 'string' ? refusal.error : '';
  const reading = method === 'GET';
  const noAnswer = outcome.status === 0 || outcome.status >= 500;
  const uncertain = !reading && (noAnswer || code === 'bot_outcome_unknown');
  const retryable = reading && (noAnswer || outcome.status === 409 || outcome.status === 429);
  const message = uncertain
    ? botErrorText('bot_outcome_unknown')
    : code === 'bot_quota' && refusal?.retryAfterMs === undefined
      ? (текстКодаОтказа(refusal) ?? текстНеЗагрузилось(outcome))
      : текстНеЗагрузилось(outcome);
  return new BotPortalError(code, message, outcome.status, uncertain, retryable);
}

function pause(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(signal.reason);
    const stop = () => {
      clearTimeout(timer);
      reject(signal?.reason);
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener('abort', stop);
      resolve();
    }, ms);
    signal?.addEventListener('abort', stop, { once: true });
  });
}

/** The parsed answer (null for 204), or a `BotPortalError`; an abort rejects with the signal's reason. */
export async function botPortalRequest(path: string, method = 'GET', body?: unknown, signal?: AbortSignal, headers: Record<string, string> = {}): Promise<unknown> {
  if (!botsFeatureEnabled()) throw botError('bot_unavailable');
  const init: RequestInit = { method, cache: 'no-store', signal };
  if (method !== 'GET') {
    init.headers = { 'x-quorin-bot-portal': '1', 'content-type': 'application/json', ...headers };
    init.body = JSON.stringify(body ?? {});
  }
  let outcome = await запрос(path, init, { retry: false });
  if (signal?.aborted) throw signal.reason;
  if (method === 'GET' && outcome.status === 409 && outcome.отказ?.error === 'bot_conflict') {
    const wait = ждатьМс(outcome.отказ);
    if (wait > 0 && wait <= RETRY_LIMIT_MS) {
      await pause(wait, signal);
      outcome = await запрос(path, init, { retry: false });
      if (signal?.aborted) throw signal.reason;
    }
  }
  if (!outcome.ok) throw refusalOf(outcome, method);
  if (outcome.status === 204) return null;
  const answer = await outcome.json();
  if (answer === null || answer === undefined) throw botError('bot_invalid_response', method !== 'GET');
  return answer;
}

/** A request whose answer must fit `schema`; an answer that does not is unreadable, and for a
 * change that means its result is unknown. */
export async function botPortalData<S extends z.ZodType>(schema: S, path: string, method = 'GET', body?: unknown, signal?: AbortSignal): Promise<z.infer<S>> {
  const answer = await botPortalRequest(path, method, body, signal);
  const parsed = schema.safeParse(answer);
  if (!parsed.success) throw botError('bot_invalid_response', method !== 'GET');
  return parsed.data;
}
