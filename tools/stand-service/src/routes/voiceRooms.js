// Who sits in which voice room, as the stand-in last told the page through `voice:state`, the
// moderator's move of a person between rooms, answered with the two rooms' new `voice:state` frames,
// and the wish to enter a room without the entrance sound.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';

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
    if (!from.guild.members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
    const rooms = state.voiceRooms;
    const leaving = rooms.get(fromId) ?? [];
    const person = leaving.find((user) => user.id === body.steamId64);
    if (!person) return send(res, 409, { error: 'not-in-channel' });
    const arriving = rooms.get(body.toChannelId) ?? [];
    const limit = to.channel.userLimit ?? 0;
    if (limit > 0 && arriving.length >= limit) return send(res, 409, { error: 'channel-full' });
    const frames = [
      { t: 'voice:state', d: { channelId: fromId, users: leaving.filter((user) => user !== person) } },
      { t: 'voice:state', d: { channelId: body.toChannelId, users: [...arriving, person] } },
    ];
    for (const frame of frames) {
      noteVoiceFrame(state, frame);
      state.gatewayServer.push(frame);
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

export const voiceRoomPatterns = [voiceMove, entranceSkip];
