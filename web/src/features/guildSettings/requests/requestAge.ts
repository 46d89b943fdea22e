// How long ago an application or an account began, in whole minutes, hours, days, months or years.
import { склонение } from '../../../shared/text';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

const ago = (n: number, forms: readonly [string, string, string]) => `${n} ${склонение(n, forms)} назад`;

export function requestAge(then: string | null | undefined, now: number): string {
  const at = then ? Date.parse(then) : NaN;
  const past = now - at;
  if (!Number.isFinite(past) || past < MINUTE) return 'только что';
  if (past < HOUR) return ago(Math.floor(past / MINUTE), ['минуту', 'минуты', 'минут']);
  if (past < DAY) return ago(Math.floor(past / HOUR), ['час', 'часа', 'часов']);
  if (past < 60 * DAY) return ago(Math.floor(past / DAY), ['день', 'дня', 'дней']);
  const months = Math.floor(past / (30 * DAY));
  if (months < 24) return ago(months, ['месяц', 'месяца', 'месяцев']);
  return ago(Math.floor(past / (365 * DAY)), ['год', 'года', 'лет']);
}
