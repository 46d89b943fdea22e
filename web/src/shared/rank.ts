// A member's rank in a server read from its records by the shared rank rule; non-members stand
// below everyone at −1. Acting on someone needs a strictly higher rank and is never on oneself.
import type { GuildDetail } from './wire/guilds';
import type { Member } from './wire/people';
import { ALL_PERMISSIONS, hasPerm, outranks as rankAbove, rankFrom, type Rank } from './permissionBits';

type RankedGuild = Pick<GuildDetail, 'ownerId' | 'roles' | 'me'>;

const STRANGER: Rank = { owner: false, topRole: -1 };

export function rankOf(guild: RankedGuild, member: Pick<Member, 'steamId64' | 'role' | 'roleIds'> | null | undefined): Rank {
  if (!member) return STRANGER;
  const positions = new Map((guild.roles ?? []).map((role) => [role.id, role.position]));
  const owner = member.role === 'owner' || member.steamId64 === guild.ownerId;
  return rankFrom(owner, member.role === 'admin', (member.roleIds ?? []).map((id) => positions.get(id) ?? 0));
}

/** The user's own rank: the guild's `me` when it carries one, else their member record. Ownership is
 * the record's owner, which frames keep current, and never a `me` read before it changed hands. */
export function ownRank(guild: RankedGuild & Pick<GuildDetail, 'members'>, me: string): Rank {
  if (guild.me) return { owner: guild.me.owner && guild.ownerId === me, topRole: guild.me.topRole };
  return rankOf(guild, guild.members.find((member) => member.steamId64 === me));
}

export const outranks = (mine: Rank, theirs: Rank, targetId: string, me: string): boolean => targetId !== me && rankAbove(mine, theirs);

/** The user's permission bits in the guild: every bit for the owner and for the admin bit. */
export function ownPermissions(guild: RankedGuild, me: string): number {
  const bits = guild.me?.permissions ?? 0;
  return guild.ownerId === me || hasPerm(bits, 'ADMIN') ? ALL_PERMISSIONS : bits;
}
