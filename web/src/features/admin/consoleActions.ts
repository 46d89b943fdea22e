// The small actions several console tabs share: a row action and a deletion that explain their
// failure in a service toast, the typed confirmation of an irreversible step, and the text for an
// object that is no longer there.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { promptDialog } from '../../kit/confirm';
import { showToast } from '../../store';
import { BAD_DATA_TEXT } from './useConsoleRead';

/** A service toast of the console: no avatar, the place given or none. */
export const consoleToast = (id: string, title: string, text: string, where = ''): void =>
  showToast({ вид: 'служебное', id, authorName: title, preview: text, authorAvatar: null, where });

const PEER_TEXT = 'Это тоже оператор — равный равного не трогает. Нужен оператор из окружения сервера.';

const gone = (outcome: Pick<RequestOutcome, 'status' | 'отказ'>) => outcome.status === 404 && outcome.отказ?.error === 'gone';

interface FailureTexts {
  gone: string;
  lost: string;
  noAnswer: string;
}

async function act(url: string, init: RequestInit, title: string, toastId: string, texts: FailureTexts, current?: () => boolean): Promise<boolean> {
  const outcome = await запрос(url, init, { retry: false });
  if (current && !current()) return false;
  if (outcome.ok || gone(outcome)) {
    if (!outcome.ok) consoleToast(`${toastId}-${Date.now()}`, title, texts.gone);
    return true;
  }
  const text =
    outcome.status === 404 ? texts.lost : outcome.status === 403 ? PEER_TEXT : outcome.status === 0 ? texts.noAnswer : `Сервер отказал (${outcome.status}).`;
  consoleToast(`${toastId}-${Date.now()}`, title, text);
  return false;
}

/** Sends a change of one row; true when it was made (or the row was gone already, so the list refreshes). */
export const consoleRowAction = (url: string, init: RequestInit, title: string, current?: () => boolean): Promise<boolean> =>
  act(url, init, title, 'rep', { gone: 'Записи уже нет — список сейчас обновится.', lost: 'Права оператора сняты или сеанс закончился — ничего не изменилось.', noAnswer: 'Связь оборвалась — ничего не изменилось.' }, current);

export const consoleDelete = (url: string, title: string): Promise<boolean> =>
  act(url, { method: 'DELETE' }, title, 'admindel', { gone: 'Его уже нет — список сейчас обновится.', lost: 'Права оператора сняты или сеанс закончился — ничего не удалено.', noAnswer: 'Связь оборвалась — ничего не удалено.' });

/** Whether the operator typed the name in full; a wrong text cancels with a toast. */
export async function confirmByTyping({ title, message, confirmLabel, имя, что }: { title: string; message: string; confirmLabel: string; имя: string; что: string }): Promise<boolean> {
  const typed = await promptDialog({
    title,
    message,
    confirmLabel,
    danger: true,
    input: { placeholder: имя, maxLength: 128, hint: `Наберите ${что} целиком — «${имя}» — чтобы подтвердить.` },
  });
  if (typed === null) return false;
  if (typed.trim() === имя.trim()) return true;
  consoleToast(`подтв-${Date.now()}`, 'Действие отменено', 'Набрано не так — ничего не сделано.');
  return false;
}

export function goneText(outcome: Pick<RequestOutcome, 'ok' | 'status' | 'отказ' | 'ждатьМс' | 'почему'>, noun: string): string {
  if (outcome.ok) return BAD_DATA_TEXT;
  if (gone(outcome)) return `Такого ${noun} больше нет.`;
  if (outcome.status === 404) return 'Права оператора сняты или сеанс закончился.';
  return текстНеЗагрузилось(outcome);
}
