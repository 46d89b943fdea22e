// How long a custom status lasts: its clear-after choices, and the words for when it ends.
export type ClearAfter = 0 | 30 | 60 | 240 | 1440 | 'today';
export const CLEAR_AFTER: readonly { value: ClearAfter; label: string }[] = [
  { value: 0, label: 'Не убирать' },
  { value: 30, label: 'Через 30 минут' },
  { value: 60, label: 'Через час' },
  { value: 240, label: 'Через 4 часа' },
  { value: 1440, label: 'Через 24 часа' },
  { value: 'today', label: 'Сегодня' },
];

const MINUTE = 60_000;

/** The end of a duration in minutes; null when 0 (no end). */
export const untilAfterMinutes = (minutes: number, now = Date.now()): number | null => (minutes === 0 ? null : now + minutes * MINUTE);

/** The end of a clear-after choice; "today" with less than a minute left means the end of tomorrow. */
export function clearAfterUntil(choice: ClearAfter, now = Date.now()): number | null {
  if (choice !== 'today') return untilAfterMinutes(choice, now);
  const end = new Date(now);
  end.setHours(23, 59, 59, 999);
  if (end.getTime() - now < MINUTE) end.setDate(end.getDate() + 1);
  return end.getTime();
}

const clock = (date: Date) => date.toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
const dayMonth = (date: Date) => date.toLocaleDateString('ru-RU', { day: 'numeric', month: 'long' });
const sameDate = (a: Date, b: Date) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** "сегодня в 18:30", "завтра в 09:00", or "5 марта в 12:00". */
export function untilText(until: number, now = Date.now()): string {
  const end = new Date(until);
  const today = new Date(now);
  const tomorrow = new Date(now);
  tomorrow.setDate(tomorrow.getDate() + 1);
  if (sameDate(end, today)) return `сегодня в ${clock(end)}`;
  if (sameDate(end, tomorrow)) return `завтра в ${clock(end)}`;
  return `${dayMonth(end)} в ${clock(end)}`;
}

/** The bubble's shorter form: "до 18:30" today, else "до 5 марта в 12:00". */
export function bubbleUntil(until: number, now = Date.now()): string {
  const end = new Date(until);
  return sameDate(end, new Date(now)) ? `до ${clock(end)}` : `до ${dayMonth(end)} в ${clock(end)}`;
}

