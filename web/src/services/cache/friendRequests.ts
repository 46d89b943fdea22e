// The "seen" mark of friend requests: a cursor of the newest request the person has looked at.
import { STORAGE_KEYS } from '../../shared/storageKeys';
const ID = /^[A-Za-z0-9_-]{1,64}$/;
const CURSOR = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}Z\|[A-Za-z0-9_-]{1,64}$/;
const WHEN = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}:\d{2})(?:\.(\d{1,6}))?(Z|[+-]\d{2}(?::?\d{2})?)$/;

export function friendRequestCursor(request: { steamId64?: unknown; requestedAt?: unknown }): string | null {
  const { steamId64, requestedAt } = request;
  if (typeof steamId64 !== 'string' || !ID.test(steamId64)) return null;
  if (typeof requestedAt !== 'string' || requestedAt.length > 64) return null;
  const match = WHEN.exec(requestedAt);
  if (!match) return null;
  const [, date, time, fraction = '', zone] = match;
  const offset = zone === 'Z' ? 'Z' : zone.length === 3 ? `${zone}:00` : `${zone.slice(0, 3)}:${zone.slice(-2)}`;
  const seconds = Date.parse(`${date}T${time}${offset}`);
  if (!Number.isFinite(seconds)) return null;
  const iso = new Date(seconds).toISOString().slice(0, 19);
  return `${iso}.${fraction.padEnd(6, '0')}Z|${steamId64}`;
}

const keyOf = (account: string) => `${STORAGE_KEYS.friendRequestsSeenPrefix}${account}`;

export function readSeenFriendRequests(account: string): string | null {
  if (!ID.test(account)) return null;
  try {
    const value = localStorage.getItem(keyOf(account));
    return value !== null && value.length <= 100 && CURSOR.test(value) ? value : null;
  } catch {
    return null;
  }
}

export function writeSeenFriendRequests(account: string, cursor: string): void {
  if (!ID.test(account) || cursor.length > 100 || !CURSOR.test(cursor)) return;
  try {
    localStorage.setItem(keyOf(account), cursor);
  } catch {
    // The mark then lasts for this page only.
  }
}

export function newestFriendRequestCursor(
  requests: readonly { steamId64?: unknown; requestedAt?: unknown }[],
  cursor: string | null,
): string | null {
  let newest = cursor;
  for (const request of requests) {
    const own = friendRequestCursor(request);
    if (own !== null && (newest === null || own > newest)) newest = own;
  }
  return newest;
}

export function unseenFriendRequests(
  requests: readonly { steamId64?: unknown; requestedAt?: unknown }[],
  total: unknown,
  cursor: string | null,
  seenIds: ReadonlySet<string>,
): number {
  const loaded = requests.length;
  const limit = typeof total === 'number' && Number.isSafeInteger(total) && total >= 0 ? Math.max(total, loaded) : loaded;
  if (cursor === null && seenIds.size === 0) return limit;
  let count = 0;
  let reachedSeen = false;
  for (const request of requests) {
    const own = friendRequestCursor(request);
    if (own === null) {
      if (typeof request.steamId64 !== 'string' || !seenIds.has(request.steamId64)) count += 1;
      continue;
    }
    if (cursor === null || own > cursor) count += 1;
    else reachedSeen = true;
  }
  if (!reachedSeen) count += limit - loaded;
  return Math.min(count, limit);
}
