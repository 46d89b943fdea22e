// What a row draws beyond its message: grouping, dividers, the first unread line and the marks that
// depend on the reader. Records are kept per message id and made again only when an input changed.
import { isSystemKind, звонокПропущен } from '../../../shared/messages';
import type { Message } from '../../../store';

const GROUP_GAP_MS = 300_000;

export interface RowRecord {
  sameDay: boolean;
  firstUnread: boolean;
  grouped: boolean;
  подрядСистемная: boolean;
  зыбкаяСверху: boolean;
  mine: boolean;
  iMentioned: boolean;
  звонокМне: 'пропустил' | 'звонил' | null;
  dayLabel: string;
  timeLabel: string;
  естьТекст: boolean;
}

export interface Reader {
  me: string;
  /** The own role ids of this guild. */
  roleIds: ReadonlySet<string>;
}

const dayKey = (iso: string): string => {
  const at = new Date(iso);
  return `${at.getFullYear()}-${at.getMonth()}-${at.getDate()}`;
};

// One formatter each: `toLocale…String` with options builds a new one per call, which costs a row
// tens of microseconds, and a burst of messages makes hundreds of rows at once.
const DAY_LABEL = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long' });
const TIME_LABEL = new Intl.DateTimeFormat('ru-RU', { hour: '2-digit', minute: '2-digit' });
export const dayLabelOf = (iso: string): string => DAY_LABEL.format(new Date(iso));
export const timeLabelOf = (iso: string): string => TIME_LABEL.format(new Date(iso));

/** A message that counts for the unread line: someone else's, and not a system line unless it is a call this user missed. */
export function countsAsUnread(message: Message, me: string): boolean {
  if (message.authorId === me) return false;
  return !isSystemKind(message.kind) || звонокПропущен(message, me);
}

/** The first unread message after the baseline (ms), oldest first; -1 when there is none. */
export function firstUnreadIndex(messages: readonly Message[], baseline: number | null, me: string): number {
  if (baseline === null) return -1;
  for (let index = 0; index < messages.length; index += 1) {
    const message = messages[index];
    if (Date.parse(message.createdAt) > baseline && countsAsUnread(message, me)) return index;
  }
  return -1;
}

export function unreadCountFrom(messages: readonly Message[], from: number, me: string): number {
  if (from < 0) return 0;
  let count = 0;
  for (let index = from; index < messages.length; index += 1) if (countsAsUnread(messages[index], me)) count += 1;
  return count;
}

const botName = (message: Message) => message.bot?.name ?? null;
const botIcon = (message: Message) => message.bot?.icon ?? null;

/** Whether a message continues the group of the one before it (the first unread line aside). */
export function continuesGroup(message: Message, previous: Message | undefined): boolean {
  if (!previous) return false;
  if (isSystemKind(message.kind) || isSystemKind(previous.kind)) return false;
  if (message.authorId !== previous.authorId) return false;
  if (dayKey(message.createdAt) !== dayKey(previous.createdAt)) return false;
  if (Date.parse(message.createdAt) - Date.parse(previous.createdAt) >= GROUP_GAP_MS) return false;
  if (message.bot?.via) return false;
  if (botName(message) !== botName(previous) || botIcon(message) !== botIcon(previous)) return false;
  return message.reactions.length === 0 && !message.replyTo;
}

function mentionsMe(message: Message, reader: Reader): boolean {
  if (message.authorId === reader.me) return false;
  return (message.mentions ?? []).some((entry) => entry === reader.me || entry === 'everyone' || (entry.startsWith('role:') && reader.roleIds.has(entry.slice(5))));
}

function callMark(message: Message, me: string): RowRecord['звонокМне'] {
  if (звонокПропущен(message, me)) return 'пропустил';
  return message.kind === 'call:missed' && message.authorId === me ? 'звонил' : null;
}

export function makeRecord(message: Message, previous: Message | undefined, firstUnread: boolean, oldest: boolean, reader: Reader): RowRecord {
  const sameDay = !!previous && dayKey(previous.createdAt) === dayKey(message.createdAt);
  return {
    sameDay,
    firstUnread,
    grouped: !firstUnread && continuesGroup(message, previous),
    подрядСистемная: !firstUnread && !!previous && sameDay && isSystemKind(message.kind) && isSystemKind(previous.kind),
    зыбкаяСверху: oldest,
    mine: message.authorId === reader.me,
    iMentioned: mentionsMe(message, reader),
    звонокМне: callMark(message, reader.me),
    dayLabel: dayLabelOf(message.createdAt),
    timeLabel: timeLabelOf(message.createdAt),
    естьТекст: message.content.trim() !== '',
  };
}

interface Kept {
  message: Message;
  previous: Message | undefined;
  firstUnread: boolean;
  oldest: boolean;
  reader: Reader;
  record: RowRecord;
}

/** Per-id memory of records; `forgetOthers` drops the ids that left the feed. */
export class RowRecords {
  private kept = new Map<string, Kept>();

  get(message: Message, previous: Message | undefined, firstUnread: boolean, oldest: boolean, reader: Reader): RowRecord {
    const known = this.kept.get(message.id);
    if (known && known.message === message && known.previous === previous && known.firstUnread === firstUnread && known.oldest === oldest && known.reader === reader) return known.record;
    const record = makeRecord(message, previous, firstUnread, oldest, reader);
    this.kept.set(message.id, { message, previous, firstUnread, oldest, reader, record });
    return record;
  }

  forgetOthers(ids: ReadonlySet<string>): void {
    for (const id of this.kept.keys()) if (!ids.has(id)) this.kept.delete(id);
  }
}
