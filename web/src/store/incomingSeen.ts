// How far the user has seen incoming friend requests: kept per user on the device and shared with
// the other tabs, which only ever move it forward.
import { me } from './link';
import { readLocal, writeLocal } from './localWrites';
import { app, setApp, type AppState } from './useApp';

const PREFIX = 'quoval_friend_requests_seen:';

const requestAt = (person: Record<string, unknown>): number => {
  const at = person.at;
  if (typeof at === 'number' && Number.isFinite(at)) return at;
  if (typeof at === 'string') return Date.parse(at) || Number(at) || 0;
  return 0;
};

function readMarker(value: unknown): { through: number; legacy: string[] } {
  if (Array.isArray(value)) return { through: 0, legacy: value.filter((id): id is string => typeof id === 'string') };
  const through = (value as { through?: unknown } | null)?.through;
  return { through: typeof through === 'number' && Number.isFinite(through) && through > 0 ? through : 0, legacy: [] };
}

/** The seen marker moves to the newest listed request and is stored for the other tabs. */
export function markIncomingViewed(): void {
  const user = me()?.steamId64;
  if (!user) return;
  const state = app();
  const newest = Math.max(0, ...state.incoming.map(requestAt));
  const own = state.incomingSeenActor === user;
  const through = Math.max(own ? state.incomingSeenThrough : 0, newest);
  if (own && through === state.incomingSeenThrough && state.incomingLegacySeen.length === 0) return;
  setApp({ incomingSeenActor: user, incomingSeenThrough: through, incomingLegacySeen: [] });
  writeLocal(PREFIX + user, { through });
}

let cached: { state: AppState; count: number } | null = null;

/** Incoming requests newer than the seen marker. */
export function числоНовыхВходящих(state: AppState = app()): number {
  if (cached?.state === state) return cached.count;
  const marked = state.incomingSeenActor !== null && state.incomingSeenActor === me()?.steamId64;
  const through = marked ? state.incomingSeenThrough : 0;
  const legacy = new Set(marked ? state.incomingLegacySeen : []);
  let count = state.incoming.filter((person) => requestAt(person) > through && !legacy.has(String(person.steamId64))).length;
  // Unlisted requests are older than every listed one: new only when nothing was ever seen.
  if (through === 0 && legacy.size === 0) count = Math.max(count, state.incomingTotal);
  cached = { state, count };
  return count;
}

/** At the start of a session: this user's marker comes back and follows the other tabs. */
export function хранитьОтметкуВходящих(): () => void {
  const user = me()?.steamId64;
  if (!user) return () => {};
  const { through, legacy } = readMarker(readLocal<unknown>(PREFIX + user, null));
  setApp({ incomingSeenActor: user, incomingSeenThrough: through, incomingLegacySeen: legacy });
  const onStorage = (event: StorageEvent) => {
    if (event.key !== PREFIX + user || event.newValue === null || me()?.steamId64 !== user) return;
    let value: unknown = null;
    try {
      value = JSON.parse(event.newValue);
    } catch {
      return;
    }
    const next = readMarker(value).through;
    if (next > app().incomingSeenThrough) setApp({ incomingSeenActor: user, incomingSeenThrough: next, incomingLegacySeen: [] });
  };
  window.addEventListener('storage', onStorage);
  return () => window.removeEventListener('storage', onStorage);
}
