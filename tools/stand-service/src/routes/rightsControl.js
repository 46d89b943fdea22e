// "/__stand/…" controls of rights and limits: a server's roles, role holders, admins and overwrites,
// with the frames the service sends on such a change (the role list, role sets and places to every
// member, and to each member their own new masks); the live ceilings and capability
// levels the bootstrap and the gateway publish; a person's own ceilings and level.
import { readJson, send } from '../http.js';
import { channelMasks, channelPermsFrame, roleIdsOf } from '../guildRights.js';
import { publicUser } from '../state.js';

const RIGHTS_FIELDS = ['roles', 'memberRoles', 'overwrites'];

const guildRoleOf = (guild, id) => (guild.ownerId === id ? 'owner' : guild.admins?.has(id) ? 'admin' : 'member');

/** What each member's reads say of them: their place, their roles and their channel masks. */
const rightsOf = (guild) => new Map([...guild.members].map((id) => [id, { role: guildRoleOf(guild, id), roleIds: JSON.stringify(roleIdsOf(guild, id)), masks: JSON.stringify(channelMasks(guild, id)) }]));

function tellRights(state, guild, before, rolesChanged) {
  const push = (frame, id) => state.gatewayServer.push(frame, id);
  const after = rightsOf(guild);
  const moved = [...guild.members].filter((id) => before.get(id).roleIds !== after.get(id).roleIds);
  const changes = moved.map((userId) => ({ userId, roleIds: roleIdsOf(guild, userId) }));
  for (const id of guild.members) {
    if (rolesChanged) push({ t: 'roles:update', d: { guildId: guild.id, roles: guild.roles ?? [] } }, id);
    if (changes.length > 0) push({ t: 'member:roles', d: { guildId: guild.id, changes } }, id);
    for (const other of guild.members) {
      if (before.get(other).role !== after.get(other).role) push({ t: 'member:update', d: { guildId: guild.id, userId: other, role: after.get(other).role } }, id);
    }
    if (before.get(id).masks !== after.get(id).masks) push(channelPermsFrame(guild, id), id);
  }
}

export const rightsControlRoutes = {
  /**
   * {guildId, roles?, memberRoles?: {id: [roleId]}, admins?: [id], overwrites?: {channelOrCategoryId: [overwrite]}, silent?}:
   * `silent` changes the rights without telling anyone yet, as when a page acts before the news reaches it.
   */
  'POST /__stand/guild-rights': async ({ state, req, res }) => {
    const body = await readJson(req, 1 << 20);
    const guild = typeof body?.guildId === 'string' ? state.guilds.get(body.guildId) : undefined;
    if (!guild) return send(res, 400, { error: 'bad-request' });
    const before = rightsOf(guild);
    for (const field of RIGHTS_FIELDS) if (body[field] !== undefined) guild[field] = body[field];
    if (Array.isArray(body.admins)) guild.admins = new Set(body.admins);
    if (body.silent !== true) tellRights(state, guild, before, body.roles !== undefined);
    return send(res, 200, { ok: true });
  },
  /** {ceilings?: [deviation], capabilities?: [{key, level}]}: what the bootstrap carries from now on, pushed to everyone. */
  'POST /__stand/policy': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (!body || typeof body !== 'object') return send(res, 400, { error: 'bad-request' });
    if (body.ceilings !== undefined) {
      state.policy.ceilings = body.ceilings;
      state.gatewayServer.pushAsTest({ t: 'ceilings:update', d: body.ceilings });
    }
    if (body.capabilities !== undefined) {
      state.policy.capabilities = body.capabilities;
      state.gatewayServer.pushAsTest({ t: 'capabilities:update', d: body.capabilities });
    }
    return send(res, 200, { ok: true });
  },
  /** {steamId64, ceilings?: {key: value}, level?, levelUntil?}: the person's own limits, pushed to them. */
  'POST /__stand/me-policy': async ({ state, req, res }) => {
    const body = await readJson(req);
    const account = typeof body?.steamId64 === 'string' ? state.accounts.get(body.steamId64) : undefined;
    if (!account) return send(res, 400, { error: 'bad-request' });
    if (body.ceilings !== undefined) {
      account.ceilings = body.ceilings;
      state.gatewayServer.pushAsTest({ t: 'me:ceilings', d: { ceilings: body.ceilings } }, account.steamId64);
    }
    if (body.level !== undefined) {
      account.level = body.level;
      account.levelUntil = body.levelUntil ?? null;
      state.gatewayServer.pushAsTest({ t: 'me:level', d: { level: body.level, levelUntil: account.levelUntil } }, account.steamId64);
    }
    return send(res, 200, publicUser(account));
  },
};
