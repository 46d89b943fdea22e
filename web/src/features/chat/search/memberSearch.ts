// Finding a large server's members by name on the service, for the filters window. Answers are
// kept per account, server and text; a refusal holds every lookup back for the wait it named.
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { registerSignOutCleanup } from '../../../services/session/signOutCleanup';
import { useSession } from '../../../services/session/useSession';
import { memberSearchReplySchema, type FoundMember } from '../../../shared/wire/guildReads';

export const LOOKUP_TEXT_MAX = 32;
const CACHED_MAX = 60;

export type MemberLookup = { found: true; members: FoundMember[]; ещё: boolean } | { found: false; text: string };

const cached = new Map<string, MemberLookup & { found: true }>();
let coolUntil = 0;

const lookupText = (text: string) => text.trim().slice(0, LOOKUP_TEXT_MAX);
const keyOf = (guildId: string, text: string) => `${useSession.getState().user?.steamId64 ?? ''}\n${guildId}\n${lookupText(text).toLowerCase()}`;

function readReply(body: unknown): (MemberLookup & { found: true }) | null {
  const parsed = memberSearchReplySchema.safeParse(body);
  if (!parsed.success) return null;
  const ids = parsed.data.members.map((member) => member.steamId64);
  return new Set(ids).size === ids.length ? { found: true, ...parsed.data } : null;
}

const coolingText = (now: number) => `Повторить поиск можно через ${Math.max(1, Math.ceil((coolUntil - now) / 1000))} с.`;

export async function найтиУчастников(guildId: string, text: string, signal?: AbortSignal): Promise<MemberLookup> {
  const key = keyOf(guildId, text);
  const known = cached.get(key);
  if (known) return known;
  if (Date.now() < coolUntil) return { found: false, text: coolingText(Date.now()) };
  const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/members/search?q=${encodeURIComponent(lookupText(text))}`, { signal }, { retry: false });
  if (!outcome.ok) {
    const bodyWait = Number(outcome.отказ?.retryAfterMs);
    const wait = Math.max(outcome.ждатьМс, Number.isFinite(bodyWait) ? bodyWait : 0);
    if (wait > 0) coolUntil = Date.now() + wait;
    return { found: false, text: wait > 0 ? coolingText(Date.now()) : текстНеЗагрузилось(outcome) };
  }
  const reply = readReply(await outcome.json());
  if (!reply) return { found: false, text: текстНеЗагрузилось({ ...outcome, status: 200 }) };
  cached.delete(key);
  cached.set(key, reply);
  while (cached.size > CACHED_MAX) cached.delete(cached.keys().next().value as string);
  return reply;
}

/** "Повторить": the next lookup of this text asks the service again. */
export const забытьНайденных = (guildId: string, text: string): boolean => cached.delete(keyOf(guildId, text));

export function resetMemberSearch(): void {
  cached.clear();
  coolUntil = 0;
}

registerSignOutCleanup('member-search', resetMemberSearch);
let account = useSession.getState().user?.steamId64 ?? null;
useSession.subscribe((state) => {
  const now = state.user?.steamId64 ?? null;
  if (now === account) return;
  account = now;
  resetMemberSearch();
});
