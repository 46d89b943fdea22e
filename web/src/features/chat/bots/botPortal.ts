// The one door to the bot platform: nothing cached, the portal header and a JSON body on every
// change, and a refusal as an error that carries the platform's code and the words to show.
import { запрос, type RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось, текстНеСохранилось } from '../../../services/refusals/refusalTexts';

export class BotPortalError extends Error {
  /** `text`: what the person reads; `status` 0 when no answer came. */
  constructor(
    readonly code: string,
    readonly text: string,
    readonly status = 0,
  ) {
    super(code);
    this.name = 'BotPortalError';
  }
}

/** The words of one of the platform's or the client's own codes. */
export const botErrorText = (code: string): string => текстКодаОтказа({ error: code }) ?? 'Не получилось. Попробуйте ещё раз.';
export const botError = (code: string): BotPortalError => new BotPortalError(code, botErrorText(code));

function refusalOf(outcome: RequestOutcome, changing: boolean): BotPortalError {
  const code = typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : '';
  return new BotPortalError(code, changing ? текстНеСохранилось(outcome) : текстНеЗагрузилось(outcome), outcome.status);
}

/** The parsed answer (null for 204), or a `BotPortalError`; an abort rejects with the signal's reason. */
export async function botPortalRequest(path: string, method = 'GET', body?: unknown, signal?: AbortSignal, headers: Record<string, string> = {}): Promise<unknown> {
  const init: RequestInit = { method, cache: 'no-store', signal };
  if (method !== 'GET') {
    init.headers = { 'x-quorin-bot-portal': '1', 'content-type': 'application/json', ...headers };
    init.body = JSON.stringify(body ?? {});
  }
  const outcome = await запрос(path, init, { retry: false });
  if (signal?.aborted) throw signal.reason;
  if (!outcome.ok) throw refusalOf(outcome, method !== 'GET');
  return outcome.status === 204 ? null : outcome.json();
}
