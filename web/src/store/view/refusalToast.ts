// Turns a failed request into one service toast.
import type { RequestOutcome } from '../../services/api/apiClient';
import { ждатьМс, текстКодаОтказа, текстОграничения, текстОтказаПоЧастоте } from '../../services/refusals/refusalTexts';
import { useSession } from '../../services/session/useSession';
import { serviceToast } from './toasts';

const MAX_READS = 16;
const READ_LIMIT_MS = 20_000;
let reading = 0;
const queue: (() => void)[] = [];

/** Reads a body that the outcome did not parse: at most 16 at once, each given up after 20 s. */
async function readBody(outcome: RequestOutcome): Promise<Record<string, unknown> | null> {
  if (reading >= MAX_READS) await new Promise<void>((resolve) => queue.push(resolve));
  reading += 1;
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const body = await Promise.race([
      outcome.json().catch(() => null),
      new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), READ_LIMIT_MS))),
    ]);
    return body && typeof body === 'object' && !Array.isArray(body) ? (body as Record<string, unknown>) : null;
  } finally {
    clearTimeout(timer);
    reading -= 1;
    queue.shift()?.();
  }
}

export async function объяснитьОтказ(title: string, outcome: RequestOutcome, overrides: Record<number, string> = {}): Promise<void> {
  let body = outcome.отказ;
  if (body === null) {
    const account = useSession.getState().user?.steamId64 ?? null;
    body = await readBody(outcome);
    if ((useSession.getState().user?.steamId64 ?? null) !== account) return;
  }
  const status = outcome.status;
  let text = текстОграничения(body) ?? текстКодаОтказа(body) ?? overrides[status] ?? null;
  if (text === null) {
    if (status === 0) {
      text =
        outcome.почему === 'истекло'
          ? 'Сервер не ответил вовремя. Обновите список — действие могло пройти.'
          : 'Нет связи с сервером. Проверьте соединение и попробуйте снова.';
    } else if (status >= 200 && status < 300) text = 'Не удалось обработать ответ сервера. Попробуйте ещё раз.';
    else if (status === 401) text = 'Сеанс закончился — войдите заново.';
    else if (status === 403) text = 'Не хватает прав.';
    // The wait the body names wins; the "retry-after" header only fills in when the body has none.
    else if (status === 429) text = текстОтказаПоЧастоте(ждатьМс(body) > 0 ? (body ?? {}) : { ...(body ?? {}), retryAfterMs: outcome.ждатьМс });
    else text = `Сервер ответил отказом (${status}).`;
  }
  const requestId = typeof body?.запрос === 'string' && body.запрос !== '' ? body.запрос : outcome.имяЗапроса;
  serviceToast(`отказ-${title}-${status}`, title, text, { where: status >= 500 && requestId ? `запрос ${requestId}` : '' });
}
