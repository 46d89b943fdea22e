// Copying from a card: the profile link or a Steam ID, refused for an id the card cannot vouch for,
// and confirmed only while the card that asked is still open.
import { writeClipboard } from '../../menus';
import { notice } from '../../../kit/notice';

const ID_MAX = 64;

/** The public address of a person's profile. */
export const profileLink = (id: string): string => `${location.origin}/u/${encodeURIComponent(id)}`;

export async function copyProfileText(id: string, what: 'ссылка' | 'steam', opening: { current(): boolean }): Promise<void> {
  if (id === '' || id.length > ID_MAX) return notice('Данные профиля не подтверждены. Откройте карточку заново.', 'Копирование недоступно', 'отказ');
  const text = what === 'ссылка' ? profileLink(id) : id;
  if (!(await writeClipboard(text, what === 'ссылка' ? 'Ссылка' : 'Steam ID')) || !opening.current()) return;
  notice(text, what === 'ссылка' ? 'Ссылка на профиль скопирована' : 'Steam ID скопирован', 'успех');
}
