// What the page says aloud to a screen reader about a new message, an opened place and a new notice.
import * as store from '../../store';

const SAID_MAX = 200;

export function spokenMessage(message: Pick<store.Message, 'authorName' | 'content'>, names: Parameters<typeof store.строкаПревью>[1] = {}): string {
  const author = message.authorName.trim() || 'Кто-то';
  const text = store.строкаПревью(message.content, names, Infinity);
  if (text === '') return `${author}: вложение`;
  const chars = Array.from(text);
  return `${author}: ${chars.length > SAID_MAX ? `${chars.slice(0, SAID_MAX).join('')}…` : text}`;
}

export const spokenOpening = (name: string): string => `Открыт ${name}`;

/** A notice read aloud by its title; one without a title is not. */
export function spokenNotice(notice: Record<string, unknown>): string | null {
  const title = typeof notice.title === 'string' ? notice.title.trim() : '';
  if (title === '') return null;
  return notice.personal === true ? `Уведомление вам: ${title}` : `Уведомление: ${title}`;
}
