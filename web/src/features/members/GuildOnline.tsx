// "<N> в сети" under a server's name on a phone's top bar: the members online now, by presence, else
// by their member record; nothing while nobody is.
import type { Member } from '../../shared/wire/people';
import * as store from '../../store';

export function onlineCount(members: readonly Pick<Member, 'steamId64' | 'online'>[], presence: Record<string, boolean>): number {
  return members.filter((member) => presence[member.steamId64] ?? member.online === true).length;
}

export function GuildOnline() {
  const count = store.useApp((state) => (state.guild ? onlineCount(state.guild.members, state.presence) : 0));
  if (count === 0) return null;
  return <span className="narrow-bar-online">{count} в сети</span>;
}
