// The card's time words: a running event, today, tomorrow, or a short date; and the full date for
// the tooltip.
const time = (instant: number) => new Date(instant).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
const dayStart = (instant: number) => new Date(instant).setHours(0, 0, 0, 0);
const sameYear = (a: number, b: number) => new Date(a).getFullYear() === new Date(b).getFullYear();

export function eventTimeLabel(event: { status: string; startsAt: string }, now: number): string {
  if (event.status === 'active') return 'Идёт сейчас';
  const start = Date.parse(event.startsAt);
  const today = dayStart(now);
  const tomorrow = new Date(today);
  tomorrow.setDate(tomorrow.getDate() + 1);
  if (dayStart(start) === today) return `Сегодня в ${time(start)}`;
  if (dayStart(start) === tomorrow.getTime()) return `Завтра в ${time(start)}`;
  const date = new Date(start).toLocaleDateString('ru-RU', { weekday: 'short', day: 'numeric', month: 'short', ...(sameYear(start, now) ? {} : { year: 'numeric' }) });
  return `${date} в ${time(start)}`;
}

export const eventFullDate = (startsAt: string): string =>
  new Date(Date.parse(startsAt)).toLocaleString('ru-RU', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', hour: '2-digit', minute: '2-digit' });
