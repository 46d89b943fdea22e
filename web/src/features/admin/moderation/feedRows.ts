// How the message feed lays its rows out: grouped by local day, and a row merged into the one
// above when the same author wrote in the same channel 0 to 5 minutes later.
import type { AdminMessage } from '../consoleWire';

const MERGE_MS = 5 * 60_000;

export function mergesWithPrevious(previous: AdminMessage | undefined, row: AdminMessage): boolean {
  if (!previous || previous.authorId !== row.authorId || previous.channelId !== row.channelId) return false;
  const gap = Date.parse(row.createdAt) - Date.parse(previous.createdAt);
  return gap >= 0 && gap <= MERGE_MS;
}

const dayOf = (date: Date) => new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();

/** "Сегодня", "Вчера", or the day with its month name and short weekday. */
export function dayLabel(iso: string, now = new Date()): string {
  const date = new Date(iso);
  const days = Math.round((dayOf(now) - dayOf(date)) / 86_400_000);
  if (days === 0) return 'Сегодня';
  if (days === 1) return 'Вчера';
  return date.toLocaleDateString('ru-RU', { day: 'numeric', month: 'long', weekday: 'short' });
}

export const timeLabel = (iso: string): string => new Date(iso).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
