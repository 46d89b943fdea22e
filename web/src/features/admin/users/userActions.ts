// The account actions of an operator and the service's refusals in the console's words.
import { запрос } from '../../../services/api/apiClient';
import { объяснитьОтказ } from '../../../store';

const REFUSALS: Record<string, string> = {
  'protected admin': 'Другого администратора трогать нельзя — сначала снимите админство.',
  'peer admin': 'Это тоже оператор — равный равного не трогает. Нужен оператор из окружения сервера.',
  'env admin only': 'Назначать и снимать операторов может только оператор из окружения сервера.',
  'cannot ban yourself': 'Себя забанить нельзя.',
  'cannot change your own admin': 'Своё админство здесь не меняется.',
  'use your own settings': 'Свой аккаунт удаляется из собственных настроек, не отсюда.',
  'already-purged': 'Этот аккаунт уже стёрт — стирать больше нечего.',
};

function refusalText(body: Record<string, unknown> | null): string | null {
  const code = body?.error;
  if (code === 'owns-guilds') {
    const names = Array.isArray(body?.guilds) ? body.guilds.map((guild) => (guild as { name?: unknown })?.name).filter((name): name is string => typeof name === 'string') : [];
    return names.length > 0 ? `Сначала нужно передать или удалить серверы этого человека: ${names.join(', ')}.` : 'У человека есть свои серверы — сначала их нужно передать или удалить.';
  }
  return typeof code === 'string' && Object.hasOwn(REFUSALS, code) ? REFUSALS[code] : null;
}

/** Sends one action of the card; a refusal is explained, and true means the service made the change. */
export async function userAction(id: string, action: string, body: Record<string, unknown>): Promise<boolean> {
  const outcome = await запрос(`/api/admin/users/${encodeURIComponent(id)}/${action}`, { method: 'POST', body: JSON.stringify(body) }, { retry: false });
  if (outcome.ok) return true;
  const text = refusalText(outcome.отказ);
  await объяснитьОтказ('Админка', outcome, text ? { [outcome.status]: text } : {});
  return false;
}
