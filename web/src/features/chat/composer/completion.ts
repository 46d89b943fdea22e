// The rows "@" and "#" completion offers for a query: people, everyone and roles, or channels.
export type CompletionRow =
  | { kind: 'user'; id: string; name: string; account: string; avatar: string | null; bot: boolean }
  | { kind: 'channel'; id: string; name: string; voice: boolean; category: string | null; ambiguous: boolean }
  | { kind: 'everyone' }
  | { kind: 'role'; id: string; name: string; color: string | null };

export interface Person {
  id: string;
  /** The display name: nickname, else the record name. */
  name: string;
  recordName: string;
  account: string;
  avatar: string | null;
  bot: boolean;
}

export interface CompletionSource {
  channels: readonly { id: string; name: string; type: string; categoryId?: string | null }[];
  categories: ReadonlyMap<string, string>;
  roles: readonly { id: string; name: string; color: string | null; mentionable?: boolean }[];
  members: readonly Person[];
  /** Authors of the feed, oldest first. */
  authors: readonly { id: string; name: string | null | undefined; avatar?: string | null }[];
  selfId: string | null;
  mayMentionEveryone: boolean;
}

const MAX_CHANNELS = 8;
const MAX_ROLES = 4;
const MAX_ROWS = 9;

function channelRows(query: string, source: CompletionSource): CompletionRow[] {
  const counts = new Map<string, number>();
  for (const channel of source.channels) counts.set(channel.name.toLowerCase(), (counts.get(channel.name.toLowerCase()) ?? 0) + 1);
  return source.channels
    .filter((channel) => channel.name.toLowerCase().includes(query))
    .slice(0, MAX_CHANNELS)
    .map((channel) => {
      const ambiguous = (counts.get(channel.name.toLowerCase()) ?? 0) > 1;
      const category = ambiguous ? ((channel.categoryId && source.categories.get(channel.categoryId)) || 'без раздела') : null;
      return { kind: 'channel', id: channel.id, name: channel.name, voice: channel.type === 'voice', category, ambiguous };
    });
}

function score(person: Person, query: string): number {
  if (query === '') return 1;
  const texts = [person.name, person.recordName, person.account].map((text) => text.toLowerCase());
  if (texts.some((text) => text.startsWith(query))) return 2;
  return texts.some((text) => text.includes(query)) ? 1 : 0;
}

function people(source: CompletionSource): { person: Person; recency: number }[] {
  const byId = new Map<string, { person: Person; recency: number }>();
  const members = new Map(source.members.map((member) => [member.id, member]));
  // Newest authors first; each remembers how recently it spoke.
  for (let i = source.authors.length - 1; i >= 0; i -= 1) {
    const author = source.authors[i];
    if (!author.name || author.id === source.selfId || byId.has(author.id)) continue;
    const member = members.get(author.id);
    const person = member ?? { id: author.id, name: author.name, recordName: author.name, account: '', avatar: author.avatar ?? null, bot: false };
    byId.set(author.id, { person, recency: i + 1 });
  }
  for (const member of source.members) if (member.id !== source.selfId && !byId.has(member.id)) byId.set(member.id, { person: member, recency: 0 });
  return [...byId.values()];
}

export function completionRows(sigil: '@' | '#', rawQuery: string, source: CompletionSource): CompletionRow[] {
  const query = rawQuery.toLowerCase();
  if (sigil === '#') return channelRows(query, source);
  const everyone: CompletionRow[] = source.mayMentionEveryone && 'everyone'.startsWith(query) ? [{ kind: 'everyone' }] : [];
  const roles: CompletionRow[] = source.roles
    .filter((role) => (role.mentionable || source.mayMentionEveryone) && role.name.toLowerCase().includes(query))
    .slice(0, MAX_ROLES)
    .map((role) => ({ kind: 'role', id: role.id, name: role.name, color: role.color }));
  const users: CompletionRow[] = people(source)
    .map((entry) => ({ ...entry, score: score(entry.person, query) }))
    .filter((entry) => entry.score > 0)
    .sort((a, b) => b.score - a.score || b.recency - a.recency)
    .slice(0, Math.max(0, MAX_ROWS - everyone.length - roles.length))
    .map(({ person }) => ({ kind: 'user', id: person.id, name: person.name, account: person.account, avatar: person.avatar, bot: person.bot }));
  return [...users, ...everyone, ...roles];
}

/** The text a picked row puts in place of the sigil and query. */
export function insertionOf(row: CompletionRow): string {
  switch (row.kind) {
    case 'everyone':
      return '@everyone ';
    case 'channel':
      return row.ambiguous ? `<#${row.id}> ` : `#${row.name} `;
    default:
      return `@${row.name} `;
  }
}
