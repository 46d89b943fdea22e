// How far the user has seen incoming friend requests: a cursor (request time and requester) kept per
// user on the device and shared with the other tabs, which only ever move it forward.
import { newestFriendRequestCursor, readSeenFriendRequests, unseenFriendRequests, writeSeenFriendRequests } from '../../services/cache/friendRequests';
import { me } from '../core/currentUser';
import { app, type AppState } from '../core/useApp';
import { setPeople } from './setPeople';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const PREFIX = STORAGE_KEYS.friendRequestsSeenPrefix;

type Request = Record<string, unknown>;

/** The request as the cursor rules read it: requester and request time. */
function asCursorRequest(person: Request): { steamId64?: unknown; requestedAt?: unknown } {
  const at = person.requestedAt ?? person.at;
  const requestedAt = typeof at === 'number' && Number.isFinite(at) ? new Date(at).toISOString() : at;
  return { steamId64: person.steamId64, requestedAt };
}

/** The seen marker moves to the newest listed request and is stored for the other tabs. */
export function markIncomingViewed(): void {
  const user = me()?.steamId64;
  if (!user) return;
  const state = app();
  const own = state.incomingSeenActor === user;
  const requests = state.incoming.map(asCursorRequest);
  const cursor = newestFriendRequestCursor(requests, own ? state.incomingSeenThrough : null);
  // Requests without a readable time can only be remembered by who sent them.
  const timeless = state.incoming
    .filter((person) => newestFriendRequestCursor([asCursorRequest(person)], null) === null)
    .map((person) => String(person.steamId64));
  const legacy = [...new Set([...(own ? state.incomingLegacySeen : []), ...timeless])];
  if (own && cursor === state.incomingSeenThrough && legacy.length === state.incomingLegacySeen.length) return;
  setPeople({ incomingSeenActor: user, incomingSeenThrough: cursor, incomingLegacySeen: legacy });
  if (cursor !== null) writeSeenFriendRequests(user, cursor);
}

let cached: { state: AppState; count: number } | null = null;

/** Incoming requests newer than the seen marker. */
export function числоНовыхВходящих(state: AppState = app()): number {
  if (cached?.state === state) return cached.count;
  const marked = state.incomingSeenActor !== null && state.incomingSeenActor === me()?.steamId64;
  const count = unseenFriendRequests(
    state.incoming.map(asCursorRequest),
    state.incomingTotal,
    marked ? state.incomingSeenThrough : null,
    new Set(marked ? state.incomingLegacySeen : []),
  );
  cached = { state, count };
  return count;
}

/** At the start of a session: this user's marker comes back and follows the other tabs. */
export function keepIncomingSeen(): () => void {
  const user = me()?.steamId64;
  if (!user) return () => {};
  setPeople({ incomingSeenActor: user, incomingSeenThrough: readSeenFriendRequests(user), incomingLegacySeen: [] });
  const onStorage = (event: StorageEvent) => {
    if (event.key !== PREFIX + user || me()?.steamId64 !== user) return;
    const next = readSeenFriendRequests(user);
    const current = app().incomingSeenThrough;
    if (next !== null && (current === null || next > current)) setPeople({ incomingSeenActor: user, incomingSeenThrough: next, incomingLegacySeen: [] });
  };
  window.addEventListener('storage', onStorage);
  return () => window.removeEventListener('storage', onStorage);
}
