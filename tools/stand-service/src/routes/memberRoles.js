// "/api/guilds/{id}/members/{id}/roles/{id}": giving (PUT) and taking (DELETE) one of a member's
// roles. The caller needs the right to manage roles, a rank above the member (oneself excepted) and
// above the role, and every bit the role grants; bots' roles are never handed by hand. A change is
// told to every member, and to the member whose rights moved their new channel masks.
import { send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { ALL_PERMISSIONS, beyond, can, channelMasks, guildMask, PERM, refusalOf, roleIdsOf } from '../guildRights.js';

/** The person's rights as a limit on what they may hand out: an admin holds every bit. */
function effectiveMask(guild, userId) {
  const mask = guildMask(guild, userId);
  return mask !== null && can(mask, PERM.ADMIN) ? ALL_PERMISSIONS : mask;
}

function tellRoles(state, guild, userId, before) {
  const push = (frame, id) => state.gatewayServer.push(frame, id);
  const change = { guildId: guild.id, changes: [{ userId, roleIds: roleIdsOf(guild, userId) }] };
  for (const id of guild.members) push({ t: 'member:roles', d: change }, id);
  const masks = channelMasks(guild, userId);
  if (JSON.stringify(masks) === before) return;
  const items = Object.entries(masks).map(([channelId, permissions]) => ({ channelId, permissions }));
  push({ t: 'channel:perms', d: { guildId: guild.id, items } }, userId);
}

const roleChange = (method, give) => ({
  method,
  pattern: /^\/api\/guilds\/([^/]+)\/members\/([^/]+)\/roles\/([^/]+)$/,
  handle: ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const [guildId, member, roleId] = params.map(decodeURIComponent);
    const me = session.steamId64;
    const guild = state.guilds.get(guildId);
    if (!guild) return send(res, 404, { error: 'not-found' });
    if (!guild.members.has(me)) return send(res, 403, { error: 'forbidden' });
    const role = (guild.roles ?? []).find((item) => item.id === roleId);
    if (!guild.members.has(member) || !role) return send(res, 404, { error: 'not-found' });
    const refusal = refusalOf(guild, me, { bits: PERM.MANAGE_ROLES, member, role: roleId });
    if (refusal) return send(res, 403, { error: refusal });
    if (role.managed === true) return send(res, 403, { error: 'managed-role' });
    if (beyond(role.permissions, effectiveMask(guild, me))) return send(res, 403, { error: 'grants-more-than-you-have' });
    const held = roleIdsOf(guild, member);
    if (held.includes(roleId) === give) return send(res, 200, { ok: true });
    const before = JSON.stringify(channelMasks(guild, member));
    guild.memberRoles = { ...guild.memberRoles, [member]: give ? [...held, roleId] : held.filter((id) => id !== roleId) };
    tellRoles(state, guild, member, before);
    return send(res, 200, { ok: true });
  },
});

export const memberRolePatterns = [roleChange('PUT', true), roleChange('DELETE', false)];
