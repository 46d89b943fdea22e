// A conversation's name: the group's own, else the other members' names as the user knows them.
import type { DmSummary } from './wire/people';

export function conversationName(dm: DmSummary, me: string, nicknames: Record<string, string>): string {
  if (dm.name) return dm.name;
  const others = dm.members.filter((member) => member.steamId64 !== me);
  return others.map((member) => member.nickname ?? nicknames[member.steamId64] ?? member.name).join(', ') || 'Личное';
}
