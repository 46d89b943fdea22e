// Finding a large server's members by name on the service, for the filters window and the
// overwrite picker. Answers are kept per account, server and text; a refusal holds every lookup
// back for the wait it named; an answer that comes back after the account changed is dropped.
import { useEffect, useState } from 'react';
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { registerSignOutCleanup } from '../../../services/session/signOutCleanup';
import { useSession } from '../../../services/session/useSession';
import { memberSearchReplySchema, type FoundMember } from '../../../shared/wire/guildReads';

export const LOOKUP_TEXT_MAX = 32;
export const LOOKUP_AFTER_MS = 150;
const CACHED_MAX = 60;

export type MemberLookup = { found: true; members: FoundMember[]; ещё: boolean } | { found: false; text: string };

const cached = new Map<string, MemberLookup & { found: true }>();
let coolUntil = 0;
// Raised when the account changes: lookups asked before it do not touch the cache or the pause.
let epoch = 0;

const lookupText = (text: string) => text.trim().slice(0, LOOKUP_TEXT_MAX);
const keyOf = (guildId: string, text: string) => `${useSession.getState().user?.steamId64 ?? ''}\n${guildId}\n${lookupText(text).toLowerCase()}`;

function readReply(body: unknown): (MemberLookup & { found: true }) | null {
  const parsed = memberSearchReplySchema.safeParse(body);
  if (!parsed.success) return null;
  const ids = parsed.data.members.map((member) => member.steamId64);
  return new Set(ids).size === ids.length ? { found: true, ...parsed.data } : null;
}

const coolingText = (now: number) => `Повторить поиск можно через ${Math.max(1, Math.ceil((coolUntil - now) / 1000))} с.`;

/** The lookup, or null when it was aborted or the account changed before its answer came. */
export async function findMembers(guildId: string, text: string, signal?: AbortSignal): Promise<MemberLookup | null> {
  const key = keyOf(guildId, text);
  const known = cached.get(key);
  if (known) return known;
  if (Date.now() < coolUntil) return { found: false, text: coolingText(Date.now()) };
  const mine = epoch;
  const stale = () => mine !== epoch || signal?.aborted === true;
  const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/members/search?q=${encodeURIComponent(lookupText(text))}`, { signal }, { retry: false });
  if (stale()) return null;
  if (!outcome.ok) {
    const bodyWait = Number(outcome.отказ?.retryAfterMs);
    const wait = Math.max(outcome.ждатьМс, Number.isFinite(bodyWait) ? bodyWait : 0);
    if (wait > 0) coolUntil = Date.now() + wait;
    return { found: false, text: wait > 0 ? coolingText(Date.now()) : текстНеЗагрузилось(outcome) };
  }
  const reply = readReply(await outcome.json().catch(() => null));
  if (stale()) return null;
  if (!reply) return { found: false, text: текстНеЗагрузилось({ ...outcome, status: 200 }) };
  cached.delete(key);
  cached.set(key, reply);
  while (cached.size > CACHED_MAX) cached.delete(cached.keys().next().value as string);
  return reply;
}

/** "Повторить": the next lookup of this text asks the service again. */
export const forgetFound = (guildId: string, text: string): boolean => cached.delete(keyOf(guildId, text));

export function resetMemberSearch(): void {
  cached.clear();
  coolUntil = 0;
  epoch += 1;
}

export interface MemberSearch {
  люди: FoundMember[];
  ещё: boolean;
  идёт: boolean;
  отказ: string | null;
  повторить: () => void;
}

/** The server's members matching `query`: a kept answer at once, else asked once typing rests. */
export function useMemberSearch(guildId: string | null, query: string): MemberSearch {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const text = lookupText(query);
  const [asked, setAsked] = useState(0);
  const [answer, setAnswer] = useState<{ key: string; lookup: MemberLookup } | null>(null);
  const key = me && guildId && text ? `${keyOf(guildId, text)}\n${asked}` : null;
  const known = key && guildId ? (cached.get(keyOf(guildId, text)) ?? null) : null;
  useEffect(() => {
    if (!key || !guildId || known) return;
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      void findMembers(guildId, text, controller.signal).then((lookup) => {
        if (lookup) setAnswer({ key, lookup });
      });
    }, LOOKUP_AFTER_MS);
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [key, guildId, text, known]);
  const повторить = () => {
    if (guildId) forgetFound(guildId, text);
    setAsked((count) => count + 1);
  };
  const lookup = known ?? (answer?.key === key ? answer.lookup : null);
  if (!key) return { люди: [], ещё: false, идёт: false, отказ: null, повторить };
  if (!lookup) return { люди: [], ещё: false, идёт: true, отказ: null, повторить };
  return lookup.found ? { люди: lookup.members, ещё: lookup.ещё, идёт: false, отказ: null, повторить } : { люди: [], ещё: false, идёт: false, отказ: lookup.text, повторить };
}

registerSignOutCleanup('member-search', resetMemberSearch);
let account = useSession.getState().user?.steamId64 ?? null;
useSession.subscribe((state) => {
  const now = state.user?.steamId64 ?? null;
  if (now === account) return;
  account = now;
  resetMemberSearch();
});
