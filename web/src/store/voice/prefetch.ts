// Grants asked for ahead, for a room the pointer rests on, and kept a few seconds so that entering
// it starts without waiting for the service. Leaving a call forgets them; a 429 holds further asks
// back until sign-out or the wait has passed.
import { запрос } from '../../services/api/apiClient';
import { captureSessionOwner } from '../../services/session/useSession';
import { grantBody, grantPath, readGrant, type Grant } from './grant';
import type { CallKind } from './state';
import { writeText } from './storedSettings';
import { voice } from './voiceCell';
import { SFU_URL_KEY } from './warmSfu';

const CACHE_MAX = 32;
const IN_FLIGHT_MAX = 2;
const VALID_MS = 25_000;
const REGIONAL_VALID_MS = 10_000;
const BACKOFF_MS = 60_000;
const BACKOFF_MAX_MS = 86_400_000;

const cache = new Map<string, { grant: Grant; at: number }>();
const inFlight = new Set<string>();
let lifetime = 0;
let backoffUntil = 0;

function valid(entry: { grant: Grant; at: number }, now: number): boolean {
  const age = now - entry.at;
  // A clock that went backwards cannot vouch for the entry's age.
  return age >= 0 && age <= (entry.grant.connection ? REGIONAL_VALID_MS : VALID_MS);
}

function retryAfterMs(refusal: Record<string, unknown> | null): number {
  const wait = refusal?.retryAfterMs;
  return typeof wait === 'number' && Number.isFinite(wait) && wait >= 0 ? Math.min(wait, BACKOFF_MAX_MS) : BACKOFF_MS;
}

/** Warms the grant of a room the user is likely to enter; nothing comes back. */
export async function prefetchVoiceToken(channelId: string, kind: CallKind): Promise<void> {
  const owner = captureSessionOwner();
  const now = Date.now();
  if (!owner() || now < backoffUntil || inFlight.has(channelId) || inFlight.size >= IN_FLIGHT_MAX || voice().channelId === channelId) return;
  const known = cache.get(channelId);
  if (known && valid(known, now)) return;
  cache.delete(channelId);
  const started = lifetime;
  const current = () => owner() && started === lifetime;
  inFlight.add(channelId);
  try {
    const path = kind === 'dm' ? grantPath(channelId, kind) : `${grantPath(channelId, kind)}/prewarm`;
    const outcome = await запрос(path, { method: 'POST', body: JSON.stringify(grantBody()) });
    if (!current()) return;
    if (outcome.status === 429) {
      backoffUntil = Date.now() + retryAfterMs(outcome.отказ);
      return;
    }
    const grant = await readGrant(outcome);
    if (!current() || voice().channelId === channelId) return;
    cache.set(channelId, { grant, at: Date.now() });
    while (cache.size > CACHE_MAX) cache.delete(cache.keys().next().value as string);
    writeText(SFU_URL_KEY, grant.url);
  } catch {
    // A grant asked for ahead that fails is simply not kept; entering asks again.
  } finally {
    if (started === lifetime) inFlight.delete(channelId);
  }
}

/**
 * Takes the room's warmed grant, if one is still fresh and made for the engine chosen now (a grant
 * whose native sound the service declined also serves the native engine); it is then gone.
 */
export function takePrefetchedGrant(channelId: string, native = false): Grant | null {
  const entry = cache.get(channelId);
  cache.delete(channelId);
  if (!entry || !valid(entry, Date.now())) return null;
  const nativeGrant = entry.grant.audioToken !== null || entry.grant.nativeAudioAfterPage;
  return nativeGrant === native || (native && entry.grant.nativeDeclined !== null) ? entry.grant : null;
}

export function dropPrefetchedToken(channelId: string): void {
  cache.delete(channelId);
}

/** A call really ended: grants warmed under it, and those still on the way, are forgotten. */
export function forgetPrefetches(): void {
  lifetime += 1;
  cache.clear();
  inFlight.clear();
}

/** Sign-out: also the wait a 429 asked for. */
export function resetPrefetches(): void {
  forgetPrefetches();
  backoffUntil = 0;
}
