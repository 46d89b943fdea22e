// The popover's copy button: the handle, or the Steam id without one; a text the popover cannot
// vouch for is refused, and the result is told only while the popover that asked is still open.
import { notice } from '../../../kit/notice';
import { writeClipboard } from '../../menus';

const TEXT_MAX = 64;

export type CopyChoice = { text: string; what: string; done: string } | null;

export function copyChoice(username: unknown, steamId: string): CopyChoice {
  const handle = typeof username === 'string' ? username : '';
  const text = handle !== '' ? handle : steamId;
  if (text === '' || text.length > TEXT_MAX) return null;
  return handle !== '' ? { text, what: 'Имя пользователя', done: 'Имя пользователя скопировано' } : { text, what: 'Steam ID', done: 'Steam ID скопирован' };
}

/** True once the text is in the clipboard and the popover still stands. */
export async function copyOwnHandle(username: unknown, steamId: string, current: () => boolean): Promise<boolean> {
  const choice = copyChoice(username, steamId);
  if (!choice) {
    notice('Данные профиля не подтверждены. Откройте карточку заново.', 'Копирование недоступно', 'отказ');
    return false;
  }
  if (!(await writeClipboard(choice.text, choice.what)) || !current()) return false;
  notice(choice.text, choice.done, 'успех');
  return true;
}
