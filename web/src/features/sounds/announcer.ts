// Spoken words for the sounds: those the announcement limiter holds back are counted per event
// and read once, as one line, when the event's gap has passed since the first of them.
import { soundAnnouncements } from '../../store/calls';
import { DEFAULT_GATHER_MS, EVENT_GAP_MS } from './catalogue';

const gathering = new Map<string, { count: number; timer: ReturnType<typeof setTimeout> }>();

export const announce = (words: string): void => soundAnnouncements.publish(words);

export function gather(event: string, count: number, tail: (count: number) => string): void {
  const pending = gathering.get(event);
  if (pending) {
    pending.count += count;
    return;
  }
  const entry = {
    count,
    timer: setTimeout(() => {
      gathering.delete(event);
      announce(tail(entry.count));
    }, EVENT_GAP_MS[event] ?? DEFAULT_GATHER_MS),
  };
  gathering.set(event, entry);
}

/** "А", "А и Б", "А, Б и ещё 3". */
export function joinNames(names: readonly string[]): string {
  if (names.length <= 2) return names.join(' и ');
  return `${names[0]}, ${names[1]} и ещё ${names.length - 2}`;
}

export const subscribeAnnouncements = (listener: (words: string) => void): (() => void) => soundAnnouncements.subscribe(listener);
