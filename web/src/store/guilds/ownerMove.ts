// A server changing hands. The open record follows at once: the new owner's member record and own
// rights rise, the former owner stays an admin as the transfer promises, and the service's count of
// the user's rights is read again, so that a read begun before the move cannot bring ownership back.
import { ADMIN_RANK, ALL_PERMISSIONS, maskOr, PERM } from '../../shared/permissionBits';
import { me } from '../core/currentUser';
import { app, type AppState } from '../core/useApp';
import { refreshOwnPermissions } from './ownPermissions';
import { setGuilds } from './setGuilds';

type OpenGuild = NonNullable<AppState['guild']>;

function handedOver(guild: OpenGuild, ownerId: string, user: string | undefined): OpenGuild {
  const members = guild.members.map((member) => {
    if (member.steamId64 === ownerId) return { ...member, role: 'owner' as const };
    return member.steamId64 === guild.ownerId || member.role === 'owner' ? { ...member, role: 'admin' as const } : member;
  });
  const own = guild.me;
  if (!own || user === undefined) return { ...guild, ownerId, members };
  if (user === ownerId) return { ...guild, ownerId, members, me: { ...own, owner: true, permissions: ALL_PERMISSIONS } };
  if (!own.owner && guild.ownerId !== user) return { ...guild, ownerId, members };
  return { ...guild, ownerId, members, me: { ...own, owner: false, permissions: maskOr(own.permissions, PERM.ADMIN), topRole: ADMIN_RANK } };
}

/** The server `guildId` now belongs to `ownerId`. */
export function moveOwnership(guildId: string, ownerId: string): void {
  const open = app().guild;
  const moves = open?.id === guildId && open.ownerId !== ownerId;
  const user = me()?.steamId64;
  setGuilds((state) => ({
    guilds: state.guilds.map((guild) => (guild.id === guildId ? { ...guild, ownerId } : guild)),
    ...(state.guild?.id === guildId && state.guild.ownerId !== ownerId ? { guild: handedOver(state.guild, ownerId, user) } : {}),
  }));
  if (moves) void refreshOwnPermissions(guildId);
}
