// "/api/guilds/{id}/members/{id}/…": changes of one member that the server's reads show. Giving
// (PUT) and taking (DELETE) a role needs the right to manage roles, a rank above the member (oneself
// excepted) and above the role, and every bit the role grants; bots' roles are never handed by hand.
// A server nickname of one's own needs the right to change it, another's the right to manage
// nicknames and a rank above them. Each change is told to every member; a role change also tells
// the member whose rights moved their new channel masks.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { setNicknameBody } from '../../web-shared/wire/people.js';
import { audit } from '../guildManage.js';
import { ALL_PERMISSIONS, beyond, can, channelMasks, channelPermsFrame, guildMask, PERM, refusalOf, roleIdsOf } from '../guildRights.js';

/** The person's rights as a limit on what they may hand out: an admin holds every bit. */
function effectiveMask(guild, userId) {
  const mask = guildMask(guild, userId);
  return mask !== null && can(mask, PERM.ADMIN) ? ALL_PERMISSIONS : mask;
}

function tellRoles(state, guild, userId, before) {
  const push = (frame, id) => state.gatewayServer.push(frame, id);
  const change = { guildId: guild.id, changes: [{ userId, roleIds: roleIdsOf(guild, userId) }] };
  for (const id of guild.members) push({ t: 'member:roles', d: change }, id);
  if (JSON.stringify(channelMasks(guild, userId)) !== before) push(channelPermsFrame(guild, userId), userId);
}

/** The signed-in caller, a member of the server in the path, and the server; else null, answered. */
function callerIn(state, req, res, cookies, guildId) {
  const session = signedIn(state, req, cookies, res);
  if (!session) return null;
  const guild = state.guilds.get(guildId);
  if (!guild) return send(res, 404, { error: 'not-found' }), null;
  if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' }), null;
  return { guild, me: session.steamId64 };
}

const roleChange = (method, give) => ({
  method,
  pattern: /^\/api\/guilds\/([^/]+)\/members\/([^/]+)\/roles\/([^/]+)$/,
  handle: ({ state, req, res, cookies, params }) => {
    const [guildId, member, roleId] = params.map(decodeURIComponent);
    const caller = callerIn(state, req, res, cookies, guildId);
    if (!caller) return;
    const { guild, me } = caller;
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
    audit(state, guild, me, give ? 'role:assign' : 'role:unassign', { type: 'user', id: member, name: state.accounts.get(member)?.name ?? null, metadata: { roleName: role.name } });
    return send(res, 200, { ok: true });
  },
});

const nicknameChange = {
  method: 'PATCH',
  pattern: /^\/api\/guilds\/([^/]+)\/members\/([^/]+)\/nickname$/,
  handle: async ({ state, req, res, cookies, params }) => {
    const body = await readJson(req);
    const [guildId, named] = params.map(decodeURIComponent);
    const caller = callerIn(state, req, res, cookies, guildId);
    if (!caller) return;
    const { guild, me } = caller;
    const member = named === '@me' ? me : named;
    if (!guild.members.has(member)) return send(res, 404, { error: 'not-found' });
    const refusal = refusalOf(guild, me, member === me ? { bits: PERM.CHANGE_NICKNAME } : { bits: PERM.MANAGE_NICKNAMES, member });
    if (refusal) return send(res, 403, { error: refusal });
    const parsed = setNicknameBody.safeParse(body);
    if (!parsed.success) return send(res, 400, { error: 'bad-request' });
    const { nickname } = parsed.data;
    const nicknames = { ...guild.nicknames };
    if (nickname === null) delete nicknames[member];
    else nicknames[member] = nickname;
    guild.nicknames = nicknames;
    for (const id of guild.members) state.gatewayServer.push({ t: 'member:update', d: { guildId: guild.id, userId: member, nickname } }, id);
    return send(res, 200, { nickname });
  },
};

export const memberChangePatterns = [roleChange('PUT', true), roleChange('DELETE', false), nicknameChange];
