// The emoji page's two writes and the texts their answers give.
import { запрос, type RequestOutcome } from '../../../services/api/apiClient';
import { текстКодаОтказа } from '../../../services/refusals/refusalTexts';

const base = (guildId: string) => `/api/guilds/${encodeURIComponent(guildId)}/emoji`;

export async function addEmoji(guildId: string, name: string, url: string): Promise<string | null> {
  const outcome = await запрос(base(guildId), { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ name, url }) });
  if (outcome.ok) return null;
  if (outcome.отказ?.error === 'name-taken') return 'Такое имя на этом сервере уже занято.';
  return текстКодаОтказа(outcome.отказ) ?? 'Не удалось добавить.';
}

/** Null when deleted (or already gone), else the text of the failure. */
export function deletionText(outcome: RequestOutcome): string | null {
  if (outcome.ok || outcome.status === 404) return null;
  if (outcome.status === 403) return 'Управлять эмодзи может тот, у кого есть право на это.';
  if (outcome.status === 0) return outcome.почему === 'истекло' ? 'Сервер не ответил вовремя. Могло и удалиться — обновите список.' : 'Связь оборвалась. Результат удаления не подтверждён — обновите список.';
  return `Не удалось удалить (${outcome.status}).`;
}

export const deleteEmoji = (guildId: string, emojiId: string): Promise<RequestOutcome> => запрос(`${base(guildId)}/${encodeURIComponent(emojiId)}`, { method: 'DELETE' });
