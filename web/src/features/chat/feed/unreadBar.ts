// The texts of the unread bar: how many new messages there are and since when.
import { склонение } from '../../../shared/text';

const FORMS = ['новое сообщение', 'новых сообщения', 'новых сообщений'] as const;

const two = (n: number) => String(n).padStart(2, '0');

/** "с 14:05", "с 14:05 вчера", "с 14:05 3 декабря" or "с 14:05 3 декабря 2025 г.". */
export function sincePhrase(at: number, now: number): string {
  const time = new Date(at);
  const today = new Date(now);
  const clock = `${two(time.getHours())}:${two(time.getMinutes())}`;
  const startOfToday = new Date(today.getFullYear(), today.getMonth(), today.getDate()).getTime();
  const startOfYesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1).getTime();
  if (at >= startOfToday) return `с ${clock}`;
  if (at >= startOfYesterday) return `с ${clock} вчера`;
  const day = time.toLocaleDateString('ru-RU', { day: 'numeric', month: 'long' });
  return time.getFullYear() === today.getFullYear() ? `с ${clock} ${day}` : `с ${clock} ${day} ${time.getFullYear()} г.`;
}

export interface UnreadBarText {
  short: string;
  long: string;
}

/** What the bar reads of the loaded window; times in ms. */
export interface UnreadWindow {
  /** The read mark: the epoch for a channel never read. */
  mark: number;
  oldestAt: number;
  /** The window holds the start of history. */
  whole: boolean;
  firstUnreadAt: number;
}

/**
 * When the window may stop short of a known read mark, the count is a lower bound and the bar names
 * the mark's time; else it names the first unread message's. The epoch of a channel never read is
 * no time to name.
 */
export function unreadBarText(count: number, window: UnreadWindow, now: number): UnreadBarText {
  const partial = window.mark > 0 && !window.whole && window.oldestAt > window.mark;
  const short = partial ? `${count}+ новых сообщений` : `${count} ${склонение(count, FORMS)}`;
  return { short, long: `${short} ${sincePhrase(partial ? window.mark : window.firstUnreadAt, now)}` };
}

/** "Удалить 3 сообщения?" and its kin for the bulk delete. */
export function bulkDeleteTitle(count: number): string {
  return `Удалить ${count} сообщени${склонение(count, ['е', 'я', 'й'])}?`;
}
