// Wall-clock arithmetic in a time zone over the platform's zone database, and whether a repeat rule
// falls on an event's start day: shared by the page and the stand-in that checks drafts.
import { GUILD_EVENT_WEEKDAYS, type Recurrence } from './wire/guildEventSchedule';

interface ZonedParts {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  weekday: number;
}
const formatters = new Map<string, Intl.DateTimeFormat>();
function formatterFor(zone: string): Intl.DateTimeFormat {
  let formatter = formatters.get(zone);
  if (!formatter) {
    if (formatters.size >= 256) formatters.clear();
    formatter = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
      weekday: 'short',
    });
    formatters.set(zone, formatter);
  }
  return formatter;
}
const WEEKDAY_INDEX: Record<string, number> = { Mon: 0, Tue: 1, Wed: 2, Thu: 3, Fri: 4, Sat: 5, Sun: 6 };

export function местныеЧасти(instant: number, zone: string): ZonedParts {
  const parts: Record<string, string> = {};
  for (const part of formatterFor(zone).formatToParts(new Date(instant))) parts[part.type] = part.value;
  return {
    year: Number(parts.year),
    month: Number(parts.month),
    day: Number(parts.day),
    hour: Number(parts.hour) % 24,
    minute: Number(parts.minute),
    second: Number(parts.second),
    weekday: WEEKDAY_INDEX[parts.weekday],
  };
}

export const isKnownTimeZone = (zone: string): boolean => {
  try {
    formatterFor(zone);
    return true;
  } catch {
    return false;
  }
};

function offsetAt(instant: number, zone: string): number {
  const p = местныеЧасти(instant, zone);
  const wall = Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute, p.second);
  return wall - Math.floor(instant / 1000) * 1000;
}

export function местноеВМгновение(wall: { year: number; month: number; day: number; hour: number; minute: number }, zone: string): number {
  const t = Date.UTC(wall.year, wall.month - 1, wall.day, wall.hour, wall.minute);
  const r = t - offsetAt(t - 86_400_000, zone);
  const i = t - offsetAt(t + 86_400_000, zone);
  if (r === i) return r;
  const exact = [r, i].filter((candidate) => {
    const p = местныеЧасти(candidate, zone);
    return p.year === wall.year && p.month === wall.month && p.day === wall.day && p.hour === wall.hour && p.minute === wall.minute;
  });
  return exact.length > 0 ? Math.min(...exact) : Math.max(r, i);
}

export const номерНедели = (day: number): number => Math.ceil(day / 7);
export const dayNumber = (y: number, m: number, d: number) => Math.floor(Date.UTC(y, m - 1, d) / 86_400_000);
export const fromDayNumber = (n: number) => {
  const date = new Date(n * 86_400_000);
  return { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate(), weekday: (date.getUTCDay() + 6) % 7 };
};
export const untilDay = (rule: Recurrence) => {
  if (!rule.until) return null;
  const [y, m, d] = rule.until.split('-').map(Number);
  return dayNumber(y, m, d);
};

export function повторСовпадаетСНачалом(rule: Recurrence, startsAt: string, zone: string): boolean {
  const p = местныеЧасти(Date.parse(startsAt), zone);
  const u = untilDay(rule);
  if (u !== null && dayNumber(p.year, p.month, p.day) > u) return false;
  const day = GUILD_EVENT_WEEKDAYS[p.weekday];
  switch (rule.frequency) {
    case 'daily':
      return rule.weekdays === null || rule.weekdays.includes(day);
    case 'weekly':
      return rule.weekday === day;
    case 'monthly':
      return rule.weekday === day && rule.ordinal === номерНедели(p.day);
    case 'yearly':
      return rule.month === p.month && rule.day === p.day;
  }
}
