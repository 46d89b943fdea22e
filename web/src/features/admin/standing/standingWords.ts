// How the standing tab words time, counts and weight, and the instant a chosen expiry day means.
import { склонение } from '../../../shared/text';

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

export function remainingText(end: string, now = Date.now()): string {
  const left = Date.parse(end) - now;
  if (!(left > 0)) return 'истекло';
  const days = Math.ceil(left / DAY);
  if (days >= 2) return `ещё ${days} ${склонение(days, ['день', 'дня', 'дней'])}`;
  const hours = Math.max(1, Math.ceil(left / HOUR));
  return `ещё ${hours} ${склонение(hours, ['час', 'часа', 'часов'])}`;
}

export function activeViolationsText(n: number): string {
  if (n === 0) return 'действующих нарушений нет';
  return `${n} ${склонение(n, ['действующее нарушение', 'действующих нарушения', 'действующих нарушений'])}`;
}

export const weightClass = (weight: number): 'ok' | 'warn' | 'bad' => (weight <= 100 ? 'ok' : weight >= 400 ? 'bad' : 'warn');

/** "2030-01-05" as the instant of that day's 23:59:59 in local time, in ISO form; null for no real day. */
export function expiryInstant(day: string): string | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return null;
  const [year, month, date] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  const local = new Date(year, month, date, 23, 59, 59);
  return local.getFullYear() === year && local.getMonth() === month && local.getDate() === date ? local.toISOString() : null;
}

/** The local day of an instant, as a date field shows it. */
export function localDay(iso: string): string {
  const date = new Date(iso);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}
