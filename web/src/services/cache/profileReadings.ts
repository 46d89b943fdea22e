// Bookkeeping of the profile readings shared by the profile card and the people lists.
export const PROFILE_READING_LIFETIME_MS = 60_000;
export const PROFILE_READING_RECHECK_MS = 5000;
const MAX_READINGS = 200;

export const profileReadings = new Map<string, { value: unknown; exp: number }>();
export const profileReadingsInFlight = new Map<string, Promise<unknown>>();
const listeners = new Set<(accountId?: string) => void>();

export function storeProfileReading(key: string, value: unknown, now = Date.now()): void {
  profileReadings.delete(key);
  profileReadings.set(key, { value, exp: now + PROFILE_READING_LIFETIME_MS });
  if (profileReadings.size <= MAX_READINGS) return;
  for (const [k, reading] of profileReadings) {
    if (profileReadings.size <= MAX_READINGS) return;
    if (reading.exp <= now) profileReadings.delete(k);
  }
  while (profileReadings.size > MAX_READINGS) profileReadings.delete(profileReadings.keys().next().value as string);
}

export function invalidateProfiles(accountId?: string): void {
  if (accountId === undefined) {
    profileReadings.clear();
    profileReadingsInFlight.clear();
  } else {
    const prefix = `${accountId}:`;
    for (const map of [profileReadings, profileReadingsInFlight] as Map<string, unknown>[]) {
      for (const key of [...map.keys()]) if (key.startsWith(prefix)) map.delete(key);
    }
  }
  for (const listener of [...listeners]) {
    try {
      if (accountId === undefined) listener();
      else listener(accountId);
    } catch (error) {
      console.warn('[quoval] profile reader invalidation failed', error);
    }
  }
}

export function onProfilesInvalidated(listener: (accountId?: string) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
