// Reading a profile for the card through the shared readings: a live reading is shown at once and,
// while it is under 5 s old or the person's presence keeps it fresh, no request is made; requests of
// one key are shared, and an answer that arrives after the readings were invalidated is not kept.
import { PROFILE_READING_LIFETIME_MS, PROFILE_READING_RECHECK_MS, onProfilesInvalidated, profileReadings, profileReadingsInFlight, storeProfileReading } from '../../../services/cache/profileReadings';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { normaliseProfile, profileAnswerSchema, type Profile } from './profileAnswer';

export const profileKey = (personId: string, guildId: string | null): string => `${personId}:${guildId ?? ''}`;

let epoch = 0;
onProfilesInvalidated(() => {
  epoch += 1;
});

/** A live reading of the key, or null. */
export function liveProfile(key: string, now = Date.now()): Profile | null {
  const reading = profileReadings.get(key);
  return reading && reading.exp > now ? (reading.value as Profile) : null;
}

/** Whether a live reading needs no request: young, or kept fresh by the person's presence. */
export function readingSuffices(key: string, keptFresh: boolean, now = Date.now()): boolean {
  const reading = profileReadings.get(key);
  if (!reading || reading.exp <= now) return false;
  return keptFresh || now - (reading.exp - PROFILE_READING_LIFETIME_MS) < PROFILE_READING_RECHECK_MS;
}

export type ProfileResult = { ok: true; profile: Profile } | { ok: false; text: string };

export function fetchProfile(key: string, path: string, request: (path: string) => Promise<RequestOutcome>): Promise<ProfileResult> {
  const shared = profileReadingsInFlight.get(key) as Promise<ProfileResult> | undefined;
  if (shared) return shared;
  const mine = epoch;
  const run = (async (): Promise<ProfileResult> => {
    const outcome = await request(path);
    const body = outcome.ok ? await outcome.json().catch(() => null) : null;
    const parsed = profileAnswerSchema.safeParse(body);
    if (!outcome.ok || !parsed.success) return { ok: false, text: текстНеЗагрузилось({ ...outcome, status: outcome.ok ? 200 : outcome.status }) };
    const profile = normaliseProfile(parsed.data);
    if (mine === epoch) storeProfileReading(key, profile);
    return { ok: true, profile };
  })().finally(() => {
    if (profileReadingsInFlight.get(key) === run) profileReadingsInFlight.delete(key);
  });
  profileReadingsInFlight.set(key, run);
  return run;
}
