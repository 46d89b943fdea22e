// Who may act on whom in a server: the owner above all, admins at 1,000,000, everyone else at their
// highest role position, non-members at −1. Acting needs a strictly higher rank.
import type { GuildDetail } from '../../shared/wire/guilds';
import type { Member } from '../../shared/wire/people';
import { ALL_PERMISSIONS, hasPerm } from '../../shared/permissionBits';

export const ADMIN_RANK = 1_000_000;

type RankedGuild = Pick<GuildDetail, 'ownerId' | 'roles' | 'me'>;

export function rankOf(guild: RankedGuild, member: Pick<Member, 'steamId64' | 'role' | 'roleIds'> | null | undefined): number {
  if (!member) return -1;
  if (member.role === 'owner' || member.steamId64 === guild.ownerId) return Infinity;
  if (member.role === 'admin') return ADMIN_RANK;
  const positions = new Map((guild.roles ?? []).map((role) => [role.id, role.position]));
  return Math.max(0, ...(member.roleIds ?? []).map((id) => positions.get(id) ?? 0));
}

/** The user's own rank: the guild's `me` when it carries one, else their member record. */
export function ownRank(guild: RankedGuild & Pick<GuildDetail, 'members'>, me: string): number {
  if (guild.me) return guild.me.owner ? Infinity : guild.me.topRole;
  return rankOf(guild, guild.members.find((member) => member.steamId64 === me));
}

export const outranks = (mine: number, theirs: number, targetId: string, me: string): boolean => targetId !== me && mine > theirs;

/** The user's permission bits in the guild: every bit for the owner and for the admin bit. */
export function ownPermissions(guild: RankedGuild, me: string): number {
  const bits = guild.me?.permissions ?? 0;
  return guild.ownerId === me || guild.me?.owner || hasPerm(bits, 'ADMIN') ? ALL_PERMISSIONS : bits;
}
