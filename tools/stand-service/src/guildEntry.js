// Coming into a server and leaving it, whichever road: an invite, an approved application, a
// manager's adding; a kick, a ban. A banned person comes back by none of them, and while the raid
// guard is up an account younger than a day does not come in. Each change is told to the members.
import { liveRaid } from './routes/guildRaid.js';
import { memberOf } from './routes/guildReads.js';
import { roleIdsOf } from './guildRights.js';
import { dropFromVoice } from './routes/voiceRooms.js';

const DAY_MS = 24 * 3_600_000;

export const isBanned = (guild, userId) => (guild.bans ?? []).some((ban) => ban.userId === userId);

/** Why the person may not come in now, as {status, error}, or null. */
export function entryRefusal(state, guild, userId) {
  if (isBanned(guild, userId)) return { status: 403, error: 'banned' };
  const created = Date.parse(state.accounts.get(userId)?.createdAt ?? '');
  if (liveRaid(guild) && Date.now() - created < DAY_MS) return { status: 403, error: 'join-too-new' };
  return null;
}

/** Makes the person a member with the roles given on entry that still exist and are not a bot's. */
export function admit(state, guild, userId, roleIds = []) {
  guild.members.add(userId);
  const given = (guild.roles ?? []).filter((role) => roleIds.includes(role.id) && role.managed !== true).map((role) => role.id);
  if (given.length > 0) guild.memberRoles = { ...guild.memberRoles, [userId]: [...new Set([...roleIdsOf(guild, userId), ...given])] };
  const frame = { t: 'member:add', d: { guildId: guild.id, member: memberOf(state, guild, userId) } };
  for (const id of guild.members) state.gatewayServer.push(frame, id);
}

/** The record without the person's entry. */
export const without = (record, userId) => Object.fromEntries(Object.entries(record ?? {}).filter(([id]) => id !== userId));

/** Takes the person out of the server, its voice rooms included, with their place in it; `frame` tells them why. */
export function remove(state, guild, userId, frame) {
  dropFromVoice(state, guild, userId, frame.t === 'guild:banned' ? 'banned' : 'kicked');
  guild.members.delete(userId);
  guild.admins?.delete(userId);
  for (const field of ['memberRoles', 'nicknames', 'timeouts']) if (guild[field]?.[userId] !== undefined) guild[field] = without(guild[field], userId);
  state.gatewayServer.push(frame, userId);
  for (const id of guild.members) state.gatewayServer.push({ t: 'member:remove', d: { guildId: guild.id, userId } }, id);
}
