// A member's rights in a server, counted by the web client's own permission module: the owner holds
// every bit; anyone else the everyone defaults with the masks of their roles (`memberRoles`, by
// person), the admin bit for the server's `admins`; in a channel the category's overwrites, then
// the channel's own (`overwrites`, by category or channel id). A test may still pin a channel's
// mask for everyone below the owner and admins in `channelPerms`; reads then show it as it is. A
// "только для админов" channel (`private`) holds no channel right for anyone who may not enter
// closed channels, whatever its rules allow; a member in a time-out loses the powers it withdraws.
import {
  ALL_PERMISSIONS,
  applyOverrides,
  beyond,
  can,
  canEnterPrivateChannels,
  CHANNEL_PERMISSIONS,
  DEFAULT_PERMISSIONS,
  EVERYONE_ROLE_ID,
  handsOutRole,
  maskOr,
  maskUnion,
  maskWithout,
  outranks,
  PERM,
  rankFrom,
  TIMEOUT_REVOKED,
} from '../web-shared/permissionBits.js';

export { ALL_PERMISSIONS, EVERYONE_ROLE_ID, PERM, beyond, can, handsOutRole, outranks };

/** The ids of the person's roles that still exist on the server. */
export function roleIdsOf(guild, userId) {
  const known = new Set((guild.roles ?? []).map((role) => role.id));
  return (guild.memberRoles?.[userId] ?? []).filter((id) => known.has(id));
}

const rolesOf = (guild, userId) => {
  const ids = new Set(roleIdsOf(guild, userId));
  return (guild.roles ?? []).filter((role) => ids.has(role.id));
};

/** The end of the person's time-out (ms) while it lasts, else null. */
export function timeoutUntil(guild, userId, now = Date.now()) {
  const until = Date.parse(guild.timeouts?.[userId] ?? '');
  return until > now ? until : null;
}

/** The person's server-wide mask, or null for someone outside the server. */
export function guildMask(guild, userId) {
  if (!guild.members.has(userId)) return null;
  if (guild.ownerId === userId) return ALL_PERMISSIONS;
  const roles = maskUnion(DEFAULT_PERMISSIONS, ...rolesOf(guild, userId).map((role) => role.permissions));
  const base = timeoutUntil(guild, userId) === null ? roles : maskWithout(roles, TIMEOUT_REVOKED);
  return guild.admins?.has(userId) ? maskOr(base, PERM.ADMIN) : base;
}

/** One overwrite list (a category's or a channel's) applied to a mask. */
function throughOverwrites(mask, list, guild, userId) {
  if (!Array.isArray(list) || list.length === 0) return mask;
  const roleIds = new Set(roleIdsOf(guild, userId));
  const everyone = list.find((item) => item.targetType === 'role' && item.targetId === EVERYONE_ROLE_ID);
  const roles = list.filter((item) => item.targetType === 'role' && roleIds.has(item.targetId));
  const member = list.find((item) => item.targetType === 'member' && item.targetId === userId);
  return applyOverrides(mask, roles, member, everyone);
}

/** The mask by roles and rules, before the closed mark; a test's pinned mask stands for them. */
function ruledMask(guild, userId, base, channelId) {
  const pinned = guild.channelPerms?.[channelId];
  if (pinned !== undefined) return pinned;
  const channel = (guild.channels ?? []).find((item) => item.id === channelId);
  const inCategory = channel?.categoryId ? throughOverwrites(base, guild.overwrites?.[channel.categoryId], guild, userId) : base;
  return throughOverwrites(inCategory, guild.overwrites?.[channelId], guild, userId);
}

/** Whether the channel is closed to someone with this server-wide mask. */
function closedTo(guild, channelId, base) {
  const channel = (guild.channels ?? []).find((item) => item.id === channelId);
  return channel?.private === true && !canEnterPrivateChannels(base);
}

/** The person's mask in one of the server's channels, or null for someone outside the server. */
export function channelMask(guild, userId, channelId) {
  const base = guildMask(guild, userId);
  if (base === null) return null;
  if (can(base, PERM.ADMIN)) return ALL_PERMISSIONS;
  const mask = ruledMask(guild, userId, base, channelId);
  return closedTo(guild, channelId, base) ? maskWithout(mask, CHANNEL_PERMISSIONS) : mask;
}

/** Every channel's mask for the person, as a server read carries it (a pinned one as it is, for anyone who may enter the channel). */
export function channelMasks(guild, userId) {
  const base = guildMask(guild, userId) ?? 0;
  return Object.fromEntries(
    (guild.channels ?? []).map((channel) => {
      const pinned = guild.channelPerms?.[channel.id];
      if (pinned === undefined) return [channel.id, channelMask(guild, userId, channel.id)];
      return [channel.id, closedTo(guild, channel.id, base) ? maskWithout(pinned, CHANNEL_PERMISSIONS) : pinned];
    }),
  );
}

/** The frame that tells the person every channel mask of theirs in the server. */
export function channelPermsFrame(guild, userId) {
  const items = Object.entries(channelMasks(guild, userId)).map(([channelId, permissions]) => ({ channelId, permissions }));
  return { t: 'channel:perms', d: { guildId: guild.id, items } };
}

/** Where the person stands by the one rank rule. */
export function rankIn(guild, userId) {
  if (!guild.members.has(userId)) return { owner: false, topRole: -1 };
  const positions = rolesOf(guild, userId).map((role) => role.position);
  return rankFrom(guild.ownerId === userId, guild.admins?.has(userId) === true, positions);
}

/** Whether the person holds every bit of `bits` server-wide. */
export const holdsInGuild = (guild, userId, bits) => {
  const mask = guildMask(guild, userId);
  return mask !== null && can(mask, bits);
};

/**
 * Why the person may not make a change of the server, as the service's code, or null: `owner` asks
 * for the owner; `bits` for every one of those bits; `member` for a rank above that member (oneself
 * excepted); `role` for a rank above that role's position.
 */
export function refusalOf(guild, userId, { owner = false, bits = 0, member = null, role = null } = {}) {
  if (owner) return guild.ownerId === userId ? null : 'not-owner';
  if (bits !== 0 && !holdsInGuild(guild, userId, bits)) return 'missing-permission';
  const mine = rankIn(guild, userId);
  if (member !== null && member !== userId && guild.members.has(member) && !outranks(mine, rankIn(guild, member))) return 'no-rank';
  const position = role === null ? undefined : (guild.roles ?? []).find((item) => item.id === role)?.position;
  if (position !== undefined && !outranks(mine, { owner: false, topRole: position })) return 'no-rank';
  return null;
}
