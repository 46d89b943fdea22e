// "/api/…" reads of an open server: its full record, its members by page or by id, its emoji, and
// the card of a channel seen from outside. Servers come from the stand's list; the optional fields
// a test sets on a server (channels, categories, roles, emoji, level…) are served as they are.
import { liveRaid } from './guildRaid.js';
import { emojiPlaces } from './guildEmoji.js';
import { send } from '../http.js';
import { sessionOf } from './auth.js';
import { liveEventsOf } from './guildEvents.js';
import { can, channelMasks, guildMask, PERM, rankIn, roleIdsOf, timeoutUntil } from '../guildRights.js';

const PAGE = 100;

/** A member in the slim wire form: avatar, nickname and looks only when set. */
export function memberOf(state, guild, id) {
  const account = state.accounts.get(id);
  const member = { steamId64: id, name: account?.name ?? id, role: id === guild.ownerId ? 'owner' : guild.admins?.has(id) ? 'admin' : 'member' };
  if (account?.avatar) member.avatar = account.avatar;
  if (guild.nicknames?.[id]) member.nickname = guild.nicknames[id];
  // Badges, the worn server tag and the paid looks travel only when the person has them.
  for (const key of ['badge', 'guildTag', 'frame', 'nameStyle']) if (account?.[key]) member[key] = account[key];
  if (guild.onlineIds?.has(id)) member.online = true;
  const roleIds = roleIdsOf(guild, id);
  if (roleIds.length > 0) member.roleIds = roleIds;
  return member;
}

const memberIds = (guild) => [...guild.members].sort();

/** The time-outs still running, by person. */
const liveTimeouts = (guild) => Object.fromEntries(Object.entries(guild.timeouts ?? {}).filter(([id]) => timeoutUntil(guild, id) !== null));

/** Who sits in each of the server's rooms this member sees, rooms with nobody left out. */
function voiceStatesOf(state, guild, masks) {
  const rooms = (guild.channels ?? []).filter((channel) => channel.type === 'voice' && can(masks[channel.id] ?? 0, PERM.VIEW_CHANNEL));
  return Object.fromEntries(rooms.map((channel) => [channel.id, state.voiceRooms.get(channel.id) ?? []]).filter(([, users]) => users.length > 0));
}

/** The server as this member reads it: their own masks and rank, counted as the page counts them. */
function detailOf(state, guild, me) {
  const masks = channelMasks(guild, me);
  return {
    id: guild.id,
    name: guild.name,
    icon: guild.icon ?? null,
    ownerId: guild.ownerId ?? '',
    categories: guild.categories ?? [],
    channels: guild.channels ?? [],
    roles: guild.roles ?? [],
    members: memberIds(guild).slice(0, PAGE).map((id) => memberOf(state, guild, id)),
    memberCount: guild.members.size,
    events: liveEventsOf(guild),
    me: { permissions: guildMask(guild, me), topRole: rankIn(guild, me).topRole, owner: guild.ownerId === me, roleIds: roleIdsOf(guild, me) },
    channelPerms: masks,
    channelReads: {},
    непрочитано: {},
    voiceStates: voiceStatesOf(state, guild, masks),
    voiceAges: {},
    timeouts: liveTimeouts(guild),
    voiceRestrictions: {},
    raid: liveRaid(guild),
    invitesPaused: guild.invitesPaused === true,
    invitesPausedUntil: guild.invitesPausedUntil ?? null,
    ...(guild.invitePauseServerNow ? { invitePauseServerNow: guild.invitePauseServerNow } : {}),
    level: guild.level ?? 'без буста',
    boosts: guild.boosts ?? 0,
    boostRevision: String(guild.boostRevision ?? 0),
    ...(guild.boostGoal !== undefined ? { boostGoal: guild.boostGoal } : {}),
    ...(guild.boostBarShown !== undefined ? { boostBarShown: guild.boostBarShown } : {}),
  };
}

/** A read of the signed-in caller. */
const route = (pattern, handle) => ({
  method: 'GET',
  pattern,
  handle: ({ state, req, res, cookies, url, params }) => {
    const session = sessionOf(state, req, cookies);
    if (!session || session.revoked) return send(res, 401, { error: 'unauthorized' });
    return handle({ state, res, url, me: session.steamId64, params });
  },
});

/** A read of a server the caller belongs to, named by the first part of the path. */
const guildRoute = (pattern, handle) =>
  route(pattern, (context) => {
    const guild = context.state.guilds.get(decodeURIComponent(context.params[0]));
    if (!guild) return send(context.res, 404, { error: 'not-found' });
    if (!guild.members.has(context.me)) return send(context.res, 403, { error: 'forbidden' });
    return handle({ ...context, guild });
  });

export const guildReadPatterns = [
  guildRoute(/^\/api\/guilds\/([^/]+)$/, ({ state, res, me, guild }) => send(res, 200, detailOf(state, guild, me))),
  // Pages by `after` (the last id of the previous page); `ids` asks for particular people.
  guildRoute(/^\/api\/guilds\/([^/]+)\/members$/, ({ state, res, url, guild }) => {
    const ids = url.searchParams.get('ids');
    if (ids !== null) {
      const asked = ids.split(',').slice(0, PAGE).filter((id) => guild.members.has(id));
      return send(res, 200, { members: asked.map((id) => memberOf(state, guild, id)) });
    }
    const after = url.searchParams.get('after');
    const rest = memberIds(guild).filter((id) => after === null || id > after);
    const page = rest.slice(0, PAGE);
    return send(res, 200, { members: page.map((id) => memberOf(state, guild, id)), next: rest.length > PAGE ? page.at(-1) : null });
  }),
  guildRoute(/^\/api\/guilds\/([^/]+)\/emoji$/, ({ res, guild }) => send(res, 200, { emoji: guild.emoji ?? [], max: emojiPlaces(guild) })),
  route(/^\/api\/channels\/([^/]+)\/card$/, ({ state, res, me, params }) => {
    const channelId = decodeURIComponent(params[0]);
    for (const guild of state.guilds.values()) {
      const channel = (guild.channels ?? []).find((item) => item.id === channelId);
      if (!channel) continue;
      if (!guild.members.has(me)) return send(res, 403, { error: 'forbidden' });
      return send(res, 200, { id: channel.id, name: channel.name, type: channel.type, guildId: guild.id, guildName: guild.name, guildIcon: guild.icon ?? null });
    }
    return send(res, 404, { error: 'not-found' });
  }),
];
