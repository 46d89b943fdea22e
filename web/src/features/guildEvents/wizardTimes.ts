// Wall-clock dates and times of the events wizard: what a new event proposes and the start times offered.
import { местноеВМгновение, местныеЧасти } from '../../store/guilds';

export interface WallTime {
  день: string;
  время: string;
}

const HOUR = 3_600_000;
const pad = (n: number) => String(n).padStart(2, '0');

/** A wall clock moment counted as if it were UTC, so days and hours roll over by plain arithmetic. */
function asWall(instant: number, zone: string): number {
  const p = местныеЧасти(instant, zone);
  return Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute);
}

function fromWall(wall: number): WallTime {
  const d = new Date(wall);
  return { день: `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`, время: `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}` };
}

/** The moment read in the zone. */
export const localTime = (instant: number, zone: string): WallTime => fromWall(asWall(instant, zone));

/** A new event starts at the next whole hour in the zone and lasts one hour. */
export function suggestTimes(now: number, zone: string): { начало: WallTime; конец: WallTime } {
  const start = Math.floor(asWall(now, zone) / HOUR) * HOUR + HOUR;
  return { начало: fromWall(start), конец: fromWall(start + HOUR) };
}

/** The instant of a date and time in the zone, or null when the texts are not a date and a time. */
export function instantOf({ день, время }: WallTime, zone: string): number | null {
  const date = /^(\d{4})-(\d{2})-(\d{2})$/.exec(день);
  const clock = /^([01]\d|2[0-3]):([0-5]\d)$/.exec(время);
  if (!date || !clock) return null;
  const [year, month, day] = date.slice(1).map(Number);
  const check = new Date(Date.UTC(year, month - 1, day));
  if (check.getUTCMonth() !== month - 1 || check.getUTCDate() !== day) return null;
  return местноеВМгновение({ year, month, day, hour: Number(clock[1]), minute: Number(clock[2]) }, zone);
}

const QUARTERS = Array.from({ length: 96 }, (_, i) => `${pad(Math.floor(i / 4))}:${pad((i % 4) * 15)}`);

/** The quarter hours of a day, with the current value among them when it is off that grid. */
export const timeChoices = (current: string): string[] => (QUARTERS.includes(current) || !/^\d{2}:\d{2}$/.test(current) ? QUARTERS : [...QUARTERS, current].sort());
