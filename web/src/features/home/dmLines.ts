// The two short texts of a conversation row: the time of its last message and its preview line.
import { attachmentWord } from '../../shared/attachments';
import { isSystemKind, звонокПропущен } from '../../shared/messages';
import type { DmSummary } from '../../shared/wire/people';
import { строкаПревью } from '../../store';

type LastMessage = NonNullable<DmSummary['lastMessage']>;
const PREVIEW_MAX = 200;
const DAY_MS = 86_400_000;

const startOfDay = (at: Date) => new Date(at.getFullYear(), at.getMonth(), at.getDate()).getTime();
const capital = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** Today the time, then "Вчера", the weekday within a week, day and month this year, else digits. */
export function lastMessageTime(createdAt: string, now = new Date()): { label: string; full: string } | null {
  const at = new Date(createdAt);
  if (Number.isNaN(at.getTime())) return null;
  const full = at.toLocaleString('ru-RU', { dateStyle: 'long', timeStyle: 'short' });
  const days = Math.round((startOfDay(now) - startOfDay(at)) / DAY_MS);
  let label: string;
  if (days <= 0) label = at.toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
  else if (days === 1) label = 'Вчера';
  else if (days < 7) label = capital(at.toLocaleDateString('ru-RU', { weekday: 'short' }));
  else if (at.getFullYear() === now.getFullYear()) label = at.toLocaleDateString('ru-RU', { day: 'numeric', month: 'short' });
  else label = at.toLocaleDateString('ru-RU', { day: '2-digit', month: '2-digit', year: '2-digit' });
  return { label, full };
}

function body(message: LastMessage, me: string): string | null {
  if (message.deleted) return 'Сообщение удалено';
  const kind = message.kind ?? '';
  if (kind === 'call:start') return 'Звонок';
  if (kind === 'call:end' || kind === 'call:missed') {
    if (звонокПропущен({ ...message, mentions: message.mentions ?? null }, me)) return 'Пропущенный звонок';
    return message.authorId === me && kind === 'call:missed' ? 'Звонок без ответа' : 'Звонок завершён';
  }
  if (kind === 'poll') return message.pollQuestion ? `Опрос: ${message.pollQuestion}` : 'Опрос';
  if (isSystemKind(kind)) return null;
  if (message.sticker !== undefined) return message.sticker ? `Стикер «${message.sticker}»` : 'Стикер';
  if (message.gif) return 'GIF';
  const text = строкаПревью(message.content, {}, PREVIEW_MAX);
  if (text !== '') return text;
  if (message.hasAttachment || message.attachmentKind) return attachmentWord(message.attachmentKind ?? null, message.voice === true);
  return 'Сообщение';
}

/** "<who>: <text>", where who is "Вы" or the author's first word; nothing for notices. */
export function previewLine(message: LastMessage | null | undefined, me: string, ignored: boolean): string | null {
  if (!message) return null;
  if (ignored && message.authorId !== me) return 'Вы игнорируете этого пользователя';
  const text = body(message, me);
  if (text === null) return null;
  const who = message.authorId === me ? 'Вы' : (message.authorName.trim().split(/\s+/)[0] ?? '');
  return who ? `${who}: ${text}` : text;
}
