// The presence menu's choices as changes of the person's settings.
import type { UserSettings } from '../../../shared/wire/people';

export type PresenceEntry = 'online' | 'idle' | 'dnd' | 'invisible';
type Fields = Pick<UserSettings, 'manualStatus' | 'manualUntil' | 'invisible' | 'invisibleUntil'>;
export type PresencePatch = { [K in keyof Fields]: Fields[K] | null };

const live = (until: unknown, now: number) => until === null || until === undefined || (typeof until === 'number' && until > now);

export function isInvisible(settings: Fields, now: number): boolean {
  return settings.invisible === true && live(settings.invisibleUntil, now);
}

export function manualStatusNow(settings: Fields, now: number): Fields['manualStatus'] | null {
  return settings.manualStatus && live(settings.manualUntil, now) ? settings.manualStatus : null;
}

/** Whether an entry is marked: invisible while invisible; another as the manual status, or as the presence when none is set. */
export function entryActive(entry: PresenceEntry, settings: Fields, presence: string, now: number): boolean {
  if (isInvisible(settings, now)) return entry === 'invisible';
  if (entry === 'invisible') return false;
  const manual = manualStatusNow(settings, now);
  return manual ? manual === entry : presence === entry;
}

/** The change a click makes; `until` is the expiry of a timed choice (undefined for a plain click). */
export function presencePatch(entry: PresenceEntry, settings: Fields, now: number, until?: number | null): PresencePatch {
  const timed = until !== undefined;
  if (entry === 'invisible') {
    if (isInvisible(settings, now) && !timed) return { invisible: false, invisibleUntil: null, manualStatus: settings.manualStatus ?? null, manualUntil: settings.manualUntil ?? null };
    return { invisible: true, invisibleUntil: timed ? until : null, manualStatus: null, manualUntil: null };
  }
  if (!timed && !isInvisible(settings, now) && manualStatusNow(settings, now) === entry) return { manualStatus: null, manualUntil: null, invisible: false, invisibleUntil: null };
  return { manualStatus: entry, manualUntil: timed ? until : null, invisible: false, invisibleUntil: null };
}
