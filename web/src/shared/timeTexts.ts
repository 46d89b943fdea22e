// Short texts of elapsed time: how long ago, how long since, a running timer and voice use.
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const MONTH = 30 * DAY;
const YEAR = 365 * DAY;

function timeOf(value: string | number | Date): number {
  return value instanceof Date ? value.getTime() : typeof value === 'number' ? value : Date.parse(value);
}

/** "только что", then minutes, hours, days, 30-day months and 365-day years ago. */
export function timeAgo(value: string | number | Date, now = Date.now()): string {
  const at = timeOf(value);
  if (!Number.isFinite(at)) return 'неизвестно когда';
  const ago = now - at;
  if (ago < MINUTE) return 'только что';
  if (ago < HOUR) return `${Math.floor(ago / MINUTE)} мин. назад`;
  if (ago < DAY) return `${Math.floor(ago / HOUR)} ч. назад`;
  if (ago < 30 * DAY) return `${Math.floor(ago / DAY)} д. назад`;
  const months = Math.floor(ago / MONTH);
  if (months < 12) return `${months} мес. назад`;
  return `${Math.max(1, Math.floor(ago / YEAR))} г. назад`;
}

/** Whole minutes or hours since a moment; null under a minute. */
export function timeSince(value: string | number | Date, now = Date.now()): string | null {
  const minutes = Math.floor((now - timeOf(value)) / MINUTE);
  if (!Number.isFinite(minutes) || minutes < 1) return null;
  return minutes < 60 ? `${minutes} мин.` : `${Math.floor(minutes / 60)} ч.`;
}

/** "05:07" or "1:05:07": minutes and seconds two-digit, hours only when there are any. */
export function timerText(ms: number): string {
  const seconds = Number.isFinite(ms) ? Math.max(0, Math.floor(ms / 1000)) : 0;
  const hours = Math.floor(seconds / 3600);
  const two = (n: number) => String(n).padStart(2, '0');
  const rest = `${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
  return hours > 0 ? `${hours}:${rest}` : rest;
}

export function voiceTimeTwoWeeks(minutes: number): string {
  const whole = Number.isFinite(minutes) ? Math.max(0, Math.round(minutes)) : 0;
  return whole < 60 ? `${whole} мин. за 2 недели` : `${Math.round(whole / 60)} ч. за 2 недели`;
}
