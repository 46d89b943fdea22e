// When a custom status or a chosen presence ends: the choices, the time a choice gives, and that
// time in words.
export const CLEAR_AFTER = [
  { value: '0', label: 'Не убирать' },
  { value: '30', label: 'Через 30 минут' },
  { value: '60', label: 'Через час' },
  { value: '240', label: 'Через 4 часа' },
  { value: '1440', label: 'Через 24 часа' },
  { value: 'today', label: 'Сегодня' },
] as const;

export const PRESENCE_DURATIONS = [
  { minutes: 15, label: '15 минут', menu: 'На 15 минут' },
  { minutes: 60, label: '1 час', menu: 'На 1 час' },
  { minutes: 480, label: '8 часов', menu: 'На 8 часов' },
  { minutes: 1440, label: '24 часа', menu: 'На 24 часа' },
  { minutes: 4320, label: '3 дня', menu: 'На 3 дня' },
  { minutes: null, label: 'Пока не выключу', menu: 'Навсегда' },
] as const;

const MINUTE = 60_000;

/** The expiry a clear-after choice gives: none, minutes from now, or the end of today (of tomorrow when today ends within a minute). */
export function clearAfterTime(value: string, now: number): number | null {
  if (value === '0') return null;
  if (value === 'today') {
    const end = new Date(now);
    end.setHours(23, 59, 59, 999);
    if (end.getTime() - now < MINUTE) end.setDate(end.getDate() + 1);
    return end.getTime();
  }
  const minutes = Number(value);
  return Number.isFinite(minutes) && minutes > 0 ? now + minutes * MINUTE : null;
}

const clock = new Intl.DateTimeFormat('ru-RU', { hour: '2-digit', minute: '2-digit' });
const dayMonth = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long' });
const localDay = (time: number) => {
  const date = new Date(time);
  return Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / 86_400_000;
};

export function expiryWords(time: number, now: number): string {
  const days = localDay(time) - localDay(now);
  const at = clock.format(time);
  if (days <= 0) return `сегодня в ${at}`;
  if (days === 1) return `завтра в ${at}`;
  return `${dayMonth.format(time)} в ${at}`;
}

/** The bubble's "до …": the time alone for today. */
export const untilText = (time: number, now: number): string => `до ${localDay(time) - localDay(now) <= 0 ? clock.format(time) : expiryWords(time, now)}`;
