// Turns a failed request into one service toast.
import type { RequestOutcome } from '../api/apiClient';
import { текстКодаОтказа, текстОграничения, текстОтказаПоЧастоте } from '../refusals/refusalTexts';
import { служебныйТост } from './toasts';

export async function объяснитьОтказ(title: string, outcome: RequestOutcome, overrides: Record<number, string> = {}): Promise<void> {
  const body = outcome.отказ ?? ((await outcome.json().catch(() => null)) as Record<string, unknown> | null);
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
    else if (status === 429) text = текстОтказаПоЧастоте({ ...(body ?? {}), retryAfterMs: outcome.ждатьМс });
    else text = `Сервер ответил отказом (${status}).`;
  }
  const requestId = typeof body?.запрос === 'string' ? body.запрос : outcome.имяЗапроса;
  служебныйТост(`отказ-${title}-${status}`, title, text, { where: status >= 500 && requestId ? `запрос ${requestId}` : '' });
}
