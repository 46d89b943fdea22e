// What the jump box offers and how a typed query ranks it: the open server's channels, the user's
// conversations, then the other servers.
import type { GuildDetail, GuildSummary } from '../../../shared/wire/guilds';
import type { DmSummary } from '../../../shared/wire/people';

export type CandidateKind = 'text' | 'voice' | 'dm' | 'guild';

export interface Candidate {
  id: string;
  kind: CandidateKind;
  name: string;
  where: string;
  icon: string | null;
  seed: string;
  adult: boolean;
  badge: string | null;
}

export const ROWS = 12;
const QUOTA: Record<CandidateKind, number> = { text: 4, voice: 2, dm: 4, guild: 2 };

function conversation(dm: DmSummary, me: string | undefined): Candidate {
  const other = dm.members.find((member) => member.steamId64 !== me);
  return {
    id: dm.id,
    kind: 'dm',
    name: dm.name || other?.nickname || other?.name || 'Личное',
    where: dm.type === 'group' ? 'Группа' : 'Личные сообщения',
    icon: dm.icon ?? other?.avatar ?? null,
    seed: other?.steamId64 ?? dm.id,
    adult: false,
    badge: null,
  };
}

export function candidatesOf(input: { guild: GuildDetail | null; dms: readonly DmSummary[]; guilds: readonly GuildSummary[]; me: string | undefined }): Candidate[] {
  const { guild } = input;
  const channels: Candidate[] = (guild?.channels ?? []).map((channel) => ({
    id: channel.id,
    kind: channel.type === 'voice' ? 'voice' : 'text',
    name: channel.name,
    where: guild?.name ?? '',
    icon: null,
    seed: channel.id,
    adult: channel.nsfw === true,
    badge: null,
  }));
  const servers: Candidate[] = input.guilds
    .filter((item) => item.id !== guild?.id)
    .map((item) => ({ id: item.id, kind: 'guild', name: item.name, where: 'Сервер', icon: item.icon, seed: item.id, adult: false, badge: item.badge ?? null }));
  return [...channels, ...input.dms.map((dm) => conversation(dm, input.me)), ...servers];
}

/** The in-order match score of a lower-case query in a name, or null when it does not match. */
export function matchScore(query: string, name: string): number | null {
  const lower = name.toLowerCase();
  let first = -1;
  let at = 0;
  for (const char of query) {
    const found = lower.indexOf(char, at);
    if (found < 0) return null;
    if (first < 0) first = found;
    at = found + char.length;
  }
  if (first < 0) return 0;
  return at - first + 0.5 * first;
}

function withoutQuery(candidates: readonly Candidate[]): Candidate[] {
  const left = { ...QUOTA };
  const rows: Candidate[] = [];
  for (const candidate of candidates) {
    if (rows.length >= ROWS) break;
    if (left[candidate.kind] <= 0) continue;
    left[candidate.kind] -= 1;
    rows.push(candidate);
  }
  const taken = new Set(rows);
  for (const candidate of candidates) {
    if (rows.length >= ROWS) break;
    if (!taken.has(candidate)) rows.push(candidate);
  }
  return rows;
}

export function switcherRows(candidates: readonly Candidate[], rawQuery: string): Candidate[] {
  const query = rawQuery.trim().toLowerCase();
  if (!query) return withoutQuery(candidates);
  return candidates
    .map((candidate) => ({ candidate, score: matchScore(query, candidate.name) }))
    .filter((entry): entry is { candidate: Candidate; score: number } => entry.score !== null)
    .sort((a, b) => a.score - b.score || a.candidate.name.length - b.candidate.name.length)
    .slice(0, ROWS)
    .map((entry) => entry.candidate);
}
