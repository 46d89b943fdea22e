// What a server's managers do to one person: adding them, kicking, banning, a time-out, the admin
// mark and handing the server over. Each asks the caller's right and a rank above the person, as the
// service does, changes what the server's reads say and tells the members by the service's frames;
// a kick, a ban or a time-out also takes the person out of the server's voice rooms.
import { send } from '../http.js';
import { aboutGuild, audit, tellMembers } from '../guildManage.js';
import { admit, entryRefusal, isBanned, remove, without } from '../guildEntry.js';
import { channelMasks, channelPermsFrame, holdsInGuild, PERM, refusalOf, timeoutUntil } from '../guildRights.js';
import { dropFromVoice } from './voiceRooms.js';

const REASON_MAX = 512;
const TIMEOUT_MAX_MINUTES = 28 * 24 * 60;
const ID = /^[A-Za-z0-9_-]{1,64}$/;

const nameOf = (state, id) => state.accounts.get(id)?.name ?? id;

/** A change by a member of the server, after `needs(params, me, body)` (see `refusalOf`) and the person's presence. */
const byMember = (method, pattern, needs, handle) =>
  aboutGuild(method, pattern, (context) => {
    const { res, guild, me, params, body } = context;
    if (!guild.members.has(me)) return send(res, 403, { error: 'forbidden' });
    const refusal = refusalOf(guild, me, needs(params, me, body));
    if (refusal) return send(res, 403, { error: refusal });
    return handle(context);
  });

/** Tells each member whose channel masks moved their new ones; `before` is `masksOf` taken before the change. */
const masksOf = (guild, ids) => new Map(ids.map((id) => [id, JSON.stringify(channelMasks(guild, id))]));
function tellMasks(state, guild, before) {
  for (const [id, masks] of before) if (guild.members.has(id) && JSON.stringify(channelMasks(guild, id)) !== masks) state.gatewayServer.push(channelPermsFrame(guild, id), id);
}

const addMember = byMember('POST', /^\/api\/guilds\/([^/]+)\/members$/, () => ({ bits: PERM.MANAGE_GUILD }), ({ state, res, guild, body }) => {
  const userId = body?.steamId64;
  if (typeof userId !== 'string' || !ID.test(userId)) return send(res, 400, { error: 'bad-request' });
  if (!state.accounts.has(userId)) return send(res, 404, { error: 'not-found' });
  if (guild.members.has(userId)) return send(res, 200, { added: false });
  const refusal = entryRefusal(state, guild, userId);
  if (refusal) return send(res, refusal.status, { error: refusal.error });
  admit(state, guild, userId);
  return send(res, 200, { added: true });
});

const kick = byMember('DELETE', /^\/api\/guilds\/([^/]+)\/members\/([^/]+)$/, ([, member], me) => (member === me || member === '@me' ? {} : { bits: PERM.KICK_MEMBERS, member }), ({ state, res, guild, me, params }) => {
  const member = params[1];
  if (member === me || member === '@me') return send(res, 200, { ok: true });
  if (!guild.members.has(member)) return send(res, 404, { error: 'not-found' });
  remove(state, guild, member, { t: 'guild:kicked', d: { guildId: guild.id } });
  audit(state, guild, me, 'member:kick', { type: 'user', id: member, name: nameOf(state, member) });
  return send(res, 200, { ok: true });
});

const ban = byMember('PUT', /^\/api\/guilds\/([^/]+)\/bans\/([^/]+)$/, ([, member]) => ({ bits: PERM.BAN_MEMBERS, member }), ({ state, res, guild, me, params, body }) => {
  const member = params[1];
  const reason = body?.reason ?? null;
  if (reason !== null && (typeof reason !== 'string' || reason.length > REASON_MAX)) return send(res, 400, { error: 'bad-request' });
  if (member === me || member === guild.ownerId) return send(res, 403, { error: 'no-rank' });
  if (!guild.members.has(member) && !state.accounts.has(member)) return send(res, 404, { error: 'not-found' });
  if (isBanned(guild, member)) return send(res, 200, { ok: true });
  const account = state.accounts.get(member);
  const at = new Date().toISOString();
  const why = reason?.trim() || null;
  guild.bans = [...(guild.bans ?? []), { userId: member, name: account?.name ?? member, avatar: account?.avatar ?? null, reason: why, createdAt: at, at, bannedBy: me }];
  if (guild.members.has(member)) remove(state, guild, member, { t: 'guild:banned', d: { guildId: guild.id, reason: why } });
  for (const id of guild.members) if (holdsInGuild(guild, id, PERM.BAN_MEMBERS)) state.gatewayServer.push({ t: 'bans:changed', d: guild.id }, id);
  audit(state, guild, me, 'member:ban', { type: 'user', id: member, name: account?.name ?? null, reason: why });
  return send(res, 200, { ok: true });
});

const timeout = byMember('PUT', /^\/api\/guilds\/([^/]+)\/timeouts\/([^/]+)$/, ([, member]) => ({ bits: PERM.TIMEOUT_MEMBERS, member }), ({ state, res, guild, me, params, body }) => {
  const member = params[1];
  const minutes = body?.minutes;
  if (!Number.isInteger(minutes) || minutes < 0 || minutes > TIMEOUT_MAX_MINUTES) return send(res, 400, { error: 'bad-request' });
  if (!guild.members.has(member)) return send(res, 404, { error: 'not-found' });
  if (member === me || member === guild.ownerId) return send(res, 403, { error: 'no-rank' });
  const before = masksOf(guild, [member]);
  const until = minutes === 0 ? null : new Date(Date.now() + minutes * 60_000).toISOString();
  const others = without(guild.timeouts, member);
  const nothingToLift = minutes === 0 && timeoutUntil(guild, member) === null;
  guild.timeouts = until === null ? others : { ...others, [member]: until };
  tellMembers(state, guild, { t: 'member:timeout', d: { guildId: guild.id, userId: member, until } });
  tellMasks(state, guild, before);
  if (until !== null) dropFromVoice(state, guild, member, 'timeout');
  if (!nothingToLift) audit(state, guild, me, until === null ? 'member:untimeout' : 'member:timeout', { type: 'user', id: member, name: nameOf(state, member) });
  return send(res, 200, { ok: true, until });
});

const adminMark = byMember('PATCH', /^\/api\/guilds\/([^/]+)\/members\/([^/]+)$/, () => ({ owner: true }), ({ state, res, guild, me, params, body }) => {
  const member = params[1];
  const role = body?.role;
  if (role !== 'admin' && role !== 'member') return send(res, 400, { error: 'bad-request' });
  if (!guild.members.has(member)) return send(res, 404, { error: 'not-found' });
  if (member === me) return send(res, 400, { error: 'bad-request' });
  const before = masksOf(guild, [member]);
  guild.admins = new Set(guild.admins ?? []);
  if (role === 'admin') guild.admins.add(member);
  else guild.admins.delete(member);
  tellMembers(state, guild, { t: 'member:update', d: { guildId: guild.id, userId: member, role } });
  tellMasks(state, guild, before);
  return send(res, 200, { ok: true });
});

// The old owner stays on as an admin; the new one holds every right.
const transfer = byMember('POST', /^\/api\/guilds\/([^/]+)\/owner$/, () => ({ owner: true }), ({ state, res, guild, me, body }) => {
  const next = body?.userId;
  if (typeof next !== 'string' || !ID.test(next) || next === me) return send(res, 400, { error: 'bad-request' });
  if (!guild.members.has(next)) return send(res, 404, { error: 'not-found' });
  const before = masksOf(guild, [me, next]);
  guild.ownerId = next;
  guild.admins = new Set([...(guild.admins ?? []), me].filter((id) => id !== next));
  guild.timeouts = without(guild.timeouts, next);
  tellMembers(state, guild, { t: 'guild:update', d: { guildId: guild.id, ownerId: next } });
  tellMembers(state, guild, { t: 'member:update', d: { guildId: guild.id, userId: me, role: 'admin' } });
  tellMembers(state, guild, { t: 'member:update', d: { guildId: guild.id, userId: next, role: 'owner' } });
  tellMasks(state, guild, before);
  audit(state, guild, me, 'owner:transfer', { type: 'user', id: next, name: nameOf(state, next) });
  return send(res, 200, { ok: true });
});

export const memberModerationPatterns = [addMember, kick, ban, timeout, adminMark, transfer];
