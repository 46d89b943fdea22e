// The server event a voice room's chip shows, its words and when they next change, and the words of
// the events button above the channels.
import { countWithWord } from '../../shared/text';
import { timerDelay } from '../../shared/timerDelay';

export interface RoomEvent {
  id: string;
  name: string;
  status: string;
  startsAt: string;
  channelId?: unknown;
}

const DAY_MS = 24 * 60 * 60_000;
const SETTLE_MS = 50;

const startOf = (event: RoomEvent): number => Date.parse(event.startsAt);
const hoursAndMinutes = (time: number): string => new Date(time).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
const dayStart = (time: number): number => new Date(time).setHours(0, 0, 0, 0);
const nextMidnight = (time: number): number => {
  const next = new Date(dayStart(time));
  next.setDate(next.getDate() + 1);
  return next.getTime();
};

/** The room's live event, else its earliest scheduled one starting within a day. */
export function roomEvent(events: readonly RoomEvent[], channelId: string, now: number): RoomEvent | null {
  const bound = events.filter((event) => event.channelId === channelId && Number.isFinite(startOf(event)));
  const live = bound.find((event) => event.status === 'active');
  if (live) return live;
  const soon = bound.filter((event) => event.status === 'scheduled' && startOf(event) - now <= DAY_MS).sort((a, b) => startOf(a) - startOf(b));
  return soon[0] ?? null;
}

function sameYear(time: number, now: number): boolean {
  return new Date(time).getFullYear() === new Date(now).getFullYear();
}

export function chipLabel(event: RoomEvent, now: number): string {
  if (event.status === 'active') return 'Идёт';
  const start = startOf(event);
  const time = hoursAndMinutes(start);
  if (dayStart(start) === dayStart(now)) return time;
  if (dayStart(start) === nextMidnight(now)) return `Завтра ${time}`;
  const date = new Date(start).toLocaleDateString('ru-RU', { weekday: 'short', day: 'numeric', month: 'short', ...(sameYear(start, now) ? {} : { year: 'numeric' }) });
  return `${date} в ${time}`;
}

export function chipTip(event: RoomEvent, now: number): string {
  if (event.status === 'active') return `Событие «${event.name}» идёт сейчас`;
  const start = startOf(event);
  const date = new Date(start).toLocaleDateString('ru-RU', { weekday: 'long', day: 'numeric', month: 'long', ...(sameYear(start, now) ? {} : { year: 'numeric' }) });
  return `Событие «${event.name}» — ${date} в ${hoursAndMinutes(start)}`;
}

/** How long until the room's chip may read differently: a start coming within a day, or the next
 * midnight while a start within a day is ahead. Null when nothing ahead changes it. */
export function chipRecheckMs(events: readonly RoomEvent[], channelId: string, now: number): number | null {
  const starts = events.filter((event) => event.channelId === channelId && event.status === 'scheduled').map(startOf).filter(Number.isFinite);
  const moments = starts.map((start) => start - DAY_MS).filter((moment) => moment > now);
  if (starts.some((start) => start > now && start - now <= DAY_MS)) moments.push(nextMidnight(now));
  if (moments.length === 0) return null;
  return timerDelay(Math.min(...moments) - now + SETTLE_MS);
}

/** The events button's words: the live event's name, else how many there are. */
export function eventsButtonLabel(events: readonly RoomEvent[]): { label: string; live: RoomEvent | null } {
  const live = events.find((event) => event.status === 'active') ?? null;
  if (live) return { label: live.name, live };
  if (events.length === 0) return { label: 'Мероприятия', live: null };
  return { label: countWithWord(events.length, ['мероприятие', 'мероприятия', 'мероприятий']), live: null };
}
