// Who sits in which voice room, as the stand-in last told the page through `voice:state`, the
// moderator's move of a person between rooms (the right to move, a rank above the person, a room the
// person may enter and that has room), answered with the two rooms' new `voice:state` frames,
// the moderator's disconnection of a person, an invitation into a room sent to a friend, a
// conversation partner or one's group, and the wish to enter a room without the entrance sound.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { can, channelMask, PERM, refusalOf } from '../guildRights.js';
import { circleOf } from './friends.js';
import { newInviteCode, standNow } from './guildInvites.js';
import { createRequire } from 'node:module';
import { maskOr } from '../../web-shared/permissionBits.js';

const { userId } = createRequire(import.meta.url)('../../web-shared/wire/people.js');

const ID = /^[0-9]{1,20}$/;

/** Remembers a `voice:state` frame the stand-in sends, so that later moves start from it. */
export function noteVoiceFrame(state, frame) {
  if (frame?.t !== 'voice:state' || typeof frame.d?.channelId !== 'string' || !Array.isArray(frame.d.users)) return;
  state.voiceRooms.set(frame.d.channelId, frame.d.users.filter((user) => user && typeof user.id === 'string'));
}

function voiceRoomOf(state, channelId) {
  for (const guild of state.guilds.values()) {
    const channel = (guild.channels ?? []).find((item) => item.id === channelId && item.type === 'voice');
    if (channel) return { guild, channel };
  }
  return null;
}

const voiceMove = {
  method: 'POST',
  pattern: /^\/api\/channels\/([^/]+)\/voice-move$/,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    const fromId = decodeURIComponent(params[0]);
    if (!ID.test(fromId) || typeof body?.steamId64 !== 'string' || !ID.test(body.steamId64) || typeof body.toChannelId !== 'string' || !ID.test(body.toChannelId)) {
      return send(res, 400, { error: 'bad-request' });
    }
    const from = voiceRoomOf(state, fromId);
    const to = voiceRoomOf(state, body.toChannelId);
    if (!from || !to || from.guild !== to.guild) return send(res, 404, { error: 'not-found' });
    const { guild } = from;
    if (!guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
    const refusal = refusalOf(guild, session.steamId64, { bits: PERM.MOVE_MEMBERS, member: body.steamId64 });
    if (refusal) return send(res, 403, { error: refusal === 'no-rank' ? 'outranked' : refusal });
    const rooms = state.voiceRooms;
    const leaving = rooms.get(fromId) ?? [];
    const person = leaving.find((user) => user.id === body.steamId64);
    if (!person) return send(res, 409, { error: 'not-in-channel' });
    const theirs = channelMask(guild, body.steamId64, to.channel.id);
    if (theirs === null || !can(theirs, maskOr(PERM.VIEW_CHANNEL, PERM.CONNECT))) return send(res, 403, { error: 'cannot-enter' });
    const arriving = rooms.get(body.toChannelId) ?? [];
    const limit = to.channel.userLimit ?? 0;
    if (limit > 0 && arriving.length >= limit) return send(res, 409, { error: 'destination-full' });
    const frames = [
      { t: 'voice:state', d: { channelId: fromId, users: leaving.filter((user) => user !== person) } },
      { t: 'voice:state', d: { channelId: body.toChannelId, users: [...arriving, person] } },
    ];
    for (const frame of frames) tellRoom(state, frame);
    return send(res, 200, { ok: true });
  },
};

function tellRoom(state, frame) {
  noteVoiceFrame(state, frame);
  state.gatewayServer.push(frame);
}

// Needs the right to move members and a rank above the person; the person hears "disconnected".
const voiceKick = {
  method: 'POST',
  pattern: /^\/api\/channels\/([^/]+)\/voice-kick$/,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    const channelId = decodeURIComponent(params[0]);
    if (!ID.test(channelId) || !userId.safeParse(body?.steamId64).success) return send(res, 400, { error: 'bad-request' });
    const room = voiceRoomOf(state, channelId);
    if (!room) return send(res, 404, { error: 'not-found' });
    if (!room.guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
    const refusal = refusalOf(room.guild, session.steamId64, { bits: PERM.MOVE_MEMBERS, member: body.steamId64 });
    if (refusal) return send(res, 403, { error: refusal });
    const users = state.voiceRooms.get(channelId) ?? [];
    if (!users.some((user) => user.id === body.steamId64)) return send(res, 409, { error: 'not-in-channel' });
    tellRoom(state, { t: 'voice:state', d: { channelId, users: users.filter((user) => user.id !== body.steamId64) } });
    state.gatewayServer.push({ t: 'voice:kicked', d: { channelId, channelName: room.channel.name, reason: 'disconnected' } }, body.steamId64);
    return send(res, 200, { ok: true });
  },
};

/** Takes the person out of every voice room of the server; they hear `reason` ("kicked", "banned", "timeout"). */
export function dropFromVoice(state, guild, person, reason) {
  for (const channel of (guild.channels ?? []).filter((item) => item.type === 'voice')) {
    const users = state.voiceRooms.get(channel.id) ?? [];
    if (!users.some((user) => user.id === person)) continue;
    tellRoom(state, { t: 'voice:state', d: { channelId: channel.id, users: users.filter((user) => user.id !== person) } });
    state.gatewayServer.push({ t: 'voice:kicked', d: { channelId: channel.id, channelName: channel.name, reason } }, person);
  }
}

const INVITE_HOURS = 24;

/** The people an invitation reaches, or the service's code for a target the caller may not invite. */
function inviteesOf(state, me, body) {
  if (typeof body?.dmId === 'string') {
    const members = state.conversations.get(body.dmId);
    return members?.has(me) ? [...members].filter((id) => id !== me) : 'not-allowed';
  }
  const person = body?.steamId64;
  if (typeof person !== 'string' || person === me || !state.accounts.has(person)) return 'not-allowed';
  const shared = circleOf(state, me).friends.has(person) || [...state.conversations.values()].some((members) => members.has(me) && members.has(person));
  return shared ? [person] : 'not-allowed';
}

/** A link into the server for an invitee outside it, as a member's invite would make. */
function entryCode(state, guild, me) {
  const now = standNow(state);
  const code = newInviteCode(state);
  state.invites.set(code, { guildId: guild.id, createdBy: me, createdAt: new Date(now).toISOString(), expiresAt: new Date(now + INVITE_HOURS * 3_600_000).toISOString(), maxUses: 1, uses: 0 });
  return code;
}

// Inviting needs the way into the room: seeing it and connecting to it.
const voiceInvite = {
  method: 'POST',
  pattern: /^\/api\/channels\/([^/]+)\/invite$/,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (!body || typeof body !== 'object' || Array.isArray(body)) return send(res, 400, { error: 'bad-request' });
    const room = voiceRoomOf(state, decodeURIComponent(params[0]));
    if (!room) return send(res, 404, { error: 'not found' });
    const me = session.steamId64;
    const mask = channelMask(room.guild, me, room.channel.id);
    if (mask === null || !can(mask, maskOr(PERM.VIEW_CHANNEL, PERM.CONNECT))) return send(res, 403, { error: 'forbidden' });
    const invitees = inviteesOf(state, me, body);
    if (typeof invitees === 'string') return send(res, 403, { error: invitees });
    const account = state.accounts.get(me);
    const from = { id: me, name: account?.name ?? me, avatar: account?.avatar ?? null };
    const { guild, channel } = room;
    for (const id of invitees) {
      const code = guild.members.has(id) ? null : entryCode(state, guild, me);
      const d = { from, channelId: channel.id, channelName: channel.name, guildId: guild.id, guildName: guild.name, guildIcon: guild.icon ?? null, code };
      state.gatewayServer.push({ t: 'voice:invite', d }, id);
    }
    return send(res, 200, { ok: true });
  },
};

// The next entry into the room plays no entrance sound; the stand only notes the wish.
const entranceSkip = {
  method: 'POST',
  pattern: /^\/api\/soundboard\/entrance\/skip$/,
  handle: async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (typeof body?.channelId !== 'string' || !ID.test(body.channelId)) return send(res, 400, { error: 'bad-request' });
    const room = voiceRoomOf(state, body.channelId);
    if (!room) return send(res, 404, { error: 'not-found' });
    if (!room.guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
    return send(res, 200, { ok: true });
  },
};

export const voiceRoomPatterns = [voiceMove, voiceKick, voiceInvite, entranceSkip];
