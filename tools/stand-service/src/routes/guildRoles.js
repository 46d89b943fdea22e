// "/api/guilds/{id}/roles…": the role list, one role with its edit snapshot, the channels it sees,
// who wears it, and creating, changing (against the snapshot), ordering and deleting roles. Rank and
// grants are decided by the shared rights model; every change is written to the audit log and the
// new list reaches every member as "roles:update".
import { createRequire } from 'node:module';
import { send } from '../http.js';
import { beyond, can, channelMask, guildMask, outranks, PERM, rankIn, roleIdsOf } from '../guildRights.js';
import { audit, managed, tellMembers } from '../guildManage.js';

const require = createRequire(import.meta.url);
const { editableRoleSnapshot, roleEditSnapshotSchema, customRoleSchema } = require('../../web-shared/wire/index.js');
const { какВыдаёт, maskXor, MASK_CEILING } = require('../../web-shared/permissionBits.js');
const { УРОВНИ_СЕРВЕРА } = require('../../web-shared/ceilings.js');

// The lowest server level each name style needs; a style above the level is kept as the choice.
const STYLE_LEVEL = { одноцветный: 'без буста', градиент: 'буст 1', голограмма: 'буст 2' };
const levelRank = (level) => Math.max(0, УРОВНИ_СЕРВЕРА.indexOf(level));
function placeStyle(role, level) {
  const chosen = STYLE_LEVEL[role.style] ? role.style : 'одноцветный';
  const inForce = levelRank(level ?? 'без буста') >= levelRank(STYLE_LEVEL[chosen]) ? chosen : 'одноцветный';
  role.style = inForce;
  if (chosen === inForce) delete role.styleSaved;
  else role.styleSaved = chosen;
}

export const ROLE_LIMIT = 250;
const MEMBER_PAGE = 50;
const EDITABLE = ['name', 'color', 'permissions', 'hoist', 'mentionable', 'style', 'colorSecondary'];

const sorted = (guild) => [...(guild.roles ?? [])].sort((a, b) => b.position - a.position);
const roleOf = (guild, id) => (guild.roles ?? []).find((role) => role.id === id) ?? null;
const answerOf = (role) => ({ role, expected: editableRoleSnapshot(role) });
const below = (guild, me, position) => outranks(rankIn(guild, me), { owner: false, topRole: position });
const grantable = (guild, me) => какВыдаёт(guildMask(guild, me) ?? 0);

function changed(state, guild) {
  guild.roles = sorted(guild);
  tellMembers(state, guild, { t: 'roles:update', d: { guildId: guild.id, roles: guild.roles } });
}

/** Why the member may not touch this role, or null. */
function roleRefusal(guild, me, role) {
  if (!role) return [404, 'no-such-role'];
  if (role.managed) return [403, 'managed-role'];
  if (!below(guild, me, role.position)) return [403, 'no-rank'];
  return null;
}

function wearers(state, guild, roleId) {
  return [...guild.members]
    .filter((id) => roleIdsOf(guild, id).includes(roleId))
    .map((id) => ({ steamId64: id, name: state.accounts.get(id)?.name ?? id, avatar: state.accounts.get(id)?.avatar ?? null, nickname: guild.nicknames?.[id] ?? null }))
    .sort((a, b) => (a.name === b.name ? (a.steamId64 < b.steamId64 ? -1 : 1) : a.name < b.name ? -1 : 1));
}

/** The channels as a holder of this role alone (with the everyone defaults) would see them. */
function previewOf(guild, role) {
  const probe = '\u0000role-preview';
  const shadow = { ...guild, members: new Set([...guild.members, probe]), memberRoles: { ...(guild.memberRoles ?? {}), [probe]: [role.id] }, admins: new Set() };
  return (guild.channels ?? [])
    .filter((channel) => channel.type === 'text' || channel.type === 'voice')
    .map((channel) => {
      const mask = channelMask(shadow, probe, channel.id) ?? 0;
      const sees = can(mask, PERM.VIEW_CHANNEL);
      const text = channel.type === 'text';
      return { id: channel.id, name: channel.name, type: channel.type, private: channel.private === true, видит: sees, пишет: text ? sees && can(mask, PERM.SEND_MESSAGES) : null, входит: text ? null : sees && can(mask, PERM.CONNECT) };
    });
}

export const guildRolePatterns = [
  managed('GET', /^\/api\/guilds\/([^/]+)\/roles$/, PERM.MANAGE_ROLES, ({ res, guild }) => send(res, 200, { roles: sorted(guild) })),
  managed('PUT', /^\/api\/guilds\/([^/]+)\/roles\/order$/, PERM.MANAGE_ROLES, ({ state, res, guild, me, body }) => {
    const order = body?.order;
    const roles = sorted(guild);
    if (!Array.isArray(order) || order.length !== roles.length || new Set(order).size !== order.length || order.some((id) => !roleOf(guild, id))) return send(res, 400, { error: 'bad-request' });
    const positions = new Map(order.map((id, index) => [id, roles.length - index]));
    // A role not below the member keeps its place, and nothing may be moved up to it.
    const moved = roles.filter((role) => positions.get(role.id) !== role.position);
    if (moved.some((role) => !below(guild, me, role.position) || !below(guild, me, positions.get(role.id)))) return send(res, 403, { error: 'no-rank' });
    for (const role of guild.roles) role.position = positions.get(role.id);
    audit(state, guild, me, 'role:update', { type: 'role', id: moved[0]?.id ?? null, name: moved[0]?.name ?? null, metadata: { fieldsLabel: 'порядок', count: moved.length } });
    changed(state, guild);
    return send(res, 200, { ok: true });
  }),
  managed('GET', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)\/preview$/, PERM.MANAGE_ROLES, ({ res, guild, params }) => {
    const role = roleOf(guild, params[1]);
    return role ? send(res, 200, { channels: previewOf(guild, role) }) : send(res, 404, { error: 'no-such-role' });
  }),
  managed('GET', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)\/members$/, PERM.MANAGE_ROLES, ({ state, res, guild, params, url }) => {
    if (!roleOf(guild, params[1])) return send(res, 404, { error: 'no-such-role' });
    const all = wearers(state, guild, params[1]);
    if (url.searchParams.get('countOnly') === '1') return send(res, 200, { total: all.length });
    const [afterName, afterId] = [url.searchParams.get('afterName'), url.searchParams.get('afterId')];
    const start = afterId === null ? 0 : all.findIndex((member) => member.name === afterName && member.steamId64 === afterId) + 1;
    const members = all.slice(start, start + MEMBER_PAGE);
    const last = members.at(-1);
    const next = start + MEMBER_PAGE < all.length && last ? { name: last.name, userId: last.steamId64 } : null;
    return send(res, 200, { members, next, total: all.length });
  }),
  managed('GET', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)$/, PERM.MANAGE_ROLES, ({ res, guild, params }) => {
    const role = roleOf(guild, params[1]);
    return role ? send(res, 200, answerOf(role)) : send(res, 404, { error: 'no-such-role' });
  }),
  managed('POST', /^\/api\/guilds\/([^/]+)\/roles$/, PERM.MANAGE_ROLES, ({ state, res, guild, me, body }) => {
    const name = typeof body?.name === 'string' ? body.name.trim() : '';
    const permissions = body?.permissions ?? 0;
    const color = body?.color ?? null;
    if (name === '' || name.length > 32 || !Number.isSafeInteger(permissions) || permissions < 0 || permissions > MASK_CEILING) return send(res, 400, { error: 'bad-request' });
    if ((guild.roles ?? []).length >= ROLE_LIMIT) return send(res, 400, { error: 'too-many-roles' });
    if (beyond(permissions, grantable(guild, me))) return send(res, 403, { error: 'grants-more-than-you-have' });
    for (const role of guild.roles ?? []) role.position += 1;
    const role = { id: `r-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`, guildId: guild.id, name, color, position: 1, permissions, hoist: false, mentionable: false };
    if (!customRoleSchema.safeParse(role).success) return send(res, 400, { error: 'bad-request' });
    guild.roles = [...(guild.roles ?? []), role];
    audit(state, guild, me, 'role:create', { type: 'role', id: role.id, name: role.name });
    changed(state, guild);
    return send(res, 201, role);
  }),
  managed('PATCH', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)$/, PERM.MANAGE_ROLES, ({ state, res, guild, me, body, params }) => {
    const role = roleOf(guild, params[1]);
    const refusal = roleRefusal(guild, me, role);
    if (refusal) return send(res, refusal[0], { error: refusal[1] });
    const expected = roleEditSnapshotSchema.safeParse(body?.expected);
    if (!expected.success) return send(res, 400, { error: 'bad-request' });
    const current = editableRoleSnapshot(role);
    if (EDITABLE.some((field) => !Object.is(current[field], expected.data[field]))) return send(res, 409, { error: 'role-conflict', current: answerOf(role) });
    const next = { ...role };
    for (const field of EDITABLE) if (body[field] !== undefined) next[field] = body[field];
    if (typeof next.name === 'string') next.name = next.name.trim();
    if (!customRoleSchema.safeParse(next).success) return send(res, 400, { error: 'bad-request' });
    // Every bit the edit turns on or off must be one the member may grant.
    if (beyond(maskXor(next.permissions, role.permissions), grantable(guild, me))) return send(res, 403, { error: 'grants-more-than-you-have' });
    if (body.style !== undefined) placeStyle(next, guild.level);
    Object.assign(role, next);
    audit(state, guild, me, 'role:update', { type: 'role', id: role.id, name: role.name });
    changed(state, guild);
    return send(res, 200, answerOf(role));
  }),
  managed('DELETE', /^\/api\/guilds\/([^/]+)\/roles\/([^/]+)$/, PERM.MANAGE_ROLES, ({ state, res, guild, me, params }) => {
    const role = roleOf(guild, params[1]);
    const refusal = roleRefusal(guild, me, role);
    if (refusal) return send(res, refusal[0], { error: refusal[1] });
    guild.roles = guild.roles.filter((item) => item.id !== role.id);
    for (const [id, list] of Object.entries(guild.memberRoles ?? {})) guild.memberRoles[id] = list.filter((item) => item !== role.id);
    audit(state, guild, me, 'role:delete', { type: 'role', id: role.id, name: role.name });
    changed(state, guild);
    return send(res, 200, { ok: true });
  }),
];
