// The session's first picture: one bootstrap request seeds every slice; without it the slices
// load one by one.
import { запрос } from '../api/apiClient';
import { применитьОтклонения } from '../shared/ceilings';
import { dmSummarySchema } from '../shared/wire/people';
import { guildSummarySchema } from '../shared/wire/guilds';
import { loadGuilds } from './guildActions';
import { принятьПрочтение } from './history';
import { me } from './link';
import { loadDms, sortDmsByActivity } from './social';
import { app, setApp } from './useApp';

let number = 0;
let retryTimer: ReturnType<typeof setTimeout> | null = null;
let loadedOnce = false;

export async function loadBootstrap(): Promise<boolean> {
  const mine = (number += 1);
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
  const owner = me()?.steamId64;
  const outcome = await запрос(loadedOnce ? '/api/me/bootstrap?reads=1' : '/api/me/bootstrap');
  if (mine !== number || me()?.steamId64 !== owner) return false;
  if (outcome.status === 503 || (outcome.status === 429 && !app().friendsLoaded)) {
    const wait = Math.max(1000, outcome.ждатьМс || Number(outcome.отказ?.retryAfterMs) || 0);
    retryTimer = setTimeout(() => void loadBootstrap(), outcome.status === 503 ? wait * (1 + Math.random()) : wait);
    return true;
  }
  const body = outcome.ok ? ((await outcome.json()) as Record<string, unknown> | null) : null;
  if (!body || !Array.isArray(body.dms) || !body.friends || !body.unread || !body.mutes) return false;
  loadedOnce = true;
  if (Array.isArray(body.потолки)) {
    const refusals = применитьОтклонения(body.потолки as never);
    if (refusals.length > 0) console.warn(`потолки: отклонения не применены — ${refusals.join('; ')}`);
  }
  const dms = body.dms.map((item) => dmSummarySchema.safeParse(item)).filter((item) => item.success).map((item) => item.data);
  const guilds = Array.isArray(body.guilds) ? body.guilds.map((item) => guildSummarySchema.safeParse(item)).filter((item) => item.success).map((item) => item.data) : app().guilds;
  const friends = body.friends as { friends?: unknown; incoming?: unknown; outgoing?: unknown; incomingTotal?: unknown };
  setApp({
    dms: sortDmsByActivity(dms),
    guilds,
    friends: Array.isArray(friends.friends) ? (friends.friends as Record<string, unknown>[]) : [],
    incoming: Array.isArray(friends.incoming) ? (friends.incoming as Record<string, unknown>[]) : [],
    outgoing: Array.isArray(friends.outgoing) ? (friends.outgoing as Record<string, unknown>[]) : [],
    incomingTotal: typeof friends.incomingTotal === 'number' ? friends.incomingTotal : 0,
    friendsLoaded: true,
    mutes: body.mutes as Record<string, string | null>,
    ...(Array.isArray(body.dmPins) ? { dmPins: body.dmPins as string[] } : {}),
    ...(typeof body.supportUnread === 'number' ? { supportUnread: body.supportUnread } : {}),
  });
  const unread = body.unread as { непрочитано?: Record<string, number> };
  if (unread.непрочитано && typeof unread.непрочитано === 'object') setApp((state) => ({ unread: { ...state.unread, ...unread.непрочитано } }));
  if (body.reads && typeof body.reads === 'object') {
    for (const [channelId, at] of Object.entries(body.reads as Record<string, unknown>)) if (typeof at === 'string') принятьПрочтение(channelId, at, undefined, false);
  }
  return true;
}

/** Without a bootstrap: the slices one by one. */
export async function стартЦеликом(): Promise<void> {
  if (await loadBootstrap()) return;
  await Promise.all([loadGuilds(), loadDms()]);
}

export function сброситьСтарт(): void {
  number += 1;
  loadedOnce = false;
  if (retryTimer !== null) clearTimeout(retryTimer);
  retryTimer = null;
}
