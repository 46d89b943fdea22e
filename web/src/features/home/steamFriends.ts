// The Steam friends who are already here, asked once and kept for five minutes for the page's life.
import { z } from 'zod';
import { запрос } from '../../services/api/apiClient';
import { текстКодаОтказа } from '../../services/refusals/refusalTexts';

const KEEP_MS = 5 * 60_000;
const entry = z.looseObject({
  steamId64: z.string(),
  name: z.string(),
  avatar: z.string().nullable().optional(),
  relation: z.string(),
});
const answer = z.object({ available: z.boolean(), friends: z.array(entry).default([]) });
export type SteamFriend = z.infer<typeof entry>;

export type SteamFriends =
  | { kind: 'list'; friends: SteamFriend[] }
  | { kind: 'closed' }
  | { kind: 'busy' }
  | { kind: 'failed'; text: string };

let kept: { at: number; value: SteamFriends } | null = null;

export async function loadSteamFriends(now = Date.now()): Promise<SteamFriends> {
  if (kept && now - kept.at < KEEP_MS) return kept.value;
  const outcome = await запрос('/api/steam/friends');
  if (outcome.отказ?.error === 'steam-busy') return { kind: 'busy' };
  const parsed = outcome.ok ? answer.safeParse(await outcome.json().catch(() => null)) : null;
  if (!parsed?.success) return { kind: 'failed', text: текстКодаОтказа(outcome.отказ) ?? 'Попробуйте ещё раз чуть позже.' };
  const value: SteamFriends = parsed.data.available ? { kind: 'list', friends: parsed.data.friends } : { kind: 'closed' };
  kept = { at: now, value };
  return value;
}

/** Only what was answered counts as kept; a test starts from nothing. */
export function forgetSteamFriends(): void {
  kept = null;
}
