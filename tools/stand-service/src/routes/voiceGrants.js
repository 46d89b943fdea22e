// Grants of the voice rooms: the address of the local media room and a room token for it, minted
// for the caller with the sources their rights allow and the attributes their page announces; the
// same for a direct conversation's call and for grants asked for ahead. A grant asked for the
// native engine (`nativeVoice`) also carries the audio leg's token (identity "{id}~a", same room);
// in regional rooms the page asks for it after its page leg joined (`nativeAudioAfterPage`), naming
// the call session and its page proof. A member sitting in a call may give native sound back to the
// page ("voice-native-fallback"), answered with whether they may speak. Without a media room set
// (`voiceRoom` in the config) the service answers that voice is unavailable. Tests script other
// answers (202, 429, 503) through "/__stand/script". The share leg ("{id}~v") gets a token of its own.
import { randomBytes } from 'node:crypto';
import { readJson, send } from '../http.js';
import { voiceRights } from '../permissions.js';
import { timeoutUntil } from '../guildRights.js';
import { mintRoomToken } from '../roomTokens.js';
import { signedInSession as signedIn } from './auth.js';

const CHANNEL_ID = /^[0-9]{1,20}$/;
const CONVERSATION_ID = /^[0-9A-Za-z]{1,40}$/;
const BODIES_KEPT = 50;
const PROOFS_KEPT = 8;
const AUDIO_LEG_SUFFIX = '~a';
const PARTICIPANT_SID = /^PA_[A-Za-z0-9_-]{1,100}$/;

function voiceChannelOf(state, channelId) {
  for (const guild of state.guilds.values()) {
    const channel = (guild.channels ?? []).find((item) => item.id === channelId && item.type === 'voice');
    if (channel) return { guild, channel };
  }
  return null;
}

/** What the person's page understands of the legs, as the room's participant attributes. */
function legAttributes(body) {
  const attributes = {};
  if (body.legs === true) attributes.legs = '1';
  if (body.videoLegs === true) attributes.vleg = '1';
  if (body.videoLegs === true && body.videoLegAudio === true) attributes.vlega = '1';
  return attributes;
}

function sourcesOf(rights) {
  return [...(rights.speak ? ['microphone'] : []), ...(rights.camera ? ['camera'] : []), ...(rights.stream ? ['screen_share', 'screen_share_audio'] : [])];
}

/** The grant reply: regional when the config names a region connection for the room server. */
function grantFor(state, session, rights, body, roomName, extras) {
  const { voiceRoom, voiceRegion, voiceDtx } = state.config;
  const account = state.accounts.get(session.steamId64);
  const name = account?.name ?? session.steamId64;
  const attributes = legAttributes(body);
  let room = roomName;
  let connection;
  if (voiceRegion) {
    connection = { region: voiceRegion.region, generation: voiceRegion.generation, revision: voiceRegion.revision };
    room = `vr_${voiceRegion.generation.replaceAll('-', '')}`;
    attributes['quorin.page_proof'] = randomBytes(32).toString('hex');
    keepProof(state, session.steamId64, attributes['quorin.page_proof'], connection);
  }
  const token = mintRoomToken(voiceRoom, {
    identity: session.steamId64,
    name,
    room,
    sources: sourcesOf(rights),
    attributes,
    ...(voiceRegion ? { canUpdateOwnMetadata: false } : {}),
  });
  return { url: voiceRoom.url, token, ...(connection ? { connection } : {}), ...nativeAudio(state, session, rights, body, room, name), ...(voiceDtx === true ? { dtx: true } : {}), ...extras };
}

/** The audio leg's token: it publishes only the microphone, and only with the right to speak. */
function audioLegToken(state, session, rights, room, name, parentSid) {
  return mintRoomToken(state.config.voiceRoom, {
    identity: `${session.steamId64}${AUDIO_LEG_SUFFIX}`,
    name,
    room,
    sources: rights.speak ? ['microphone'] : [],
    attributes: { leg: 'a', ...(parentSid ? { 'quorin.parent_sid': parentSid } : {}) },
    ...(parentSid ? { canUpdateOwnMetadata: false } : {}),
  });
}

/** What a grant asked for the native engine carries: a ready token, or in regional rooms the promise of one after the page leg. */
function nativeAudio(state, session, rights, body, room, name) {
  if (body.nativeVoice !== true) return {};
  if (!state.config.voiceRegion) return { audioToken: audioLegToken(state, session, rights, room, name) };
  return body.nativeAudioAfterPage === true ? { nativeAudioAfterPage: true } : {};
}

/** The proof a regional grant carries, kept so that the page's announcement of the call can be checked. */
function keepProof(state, steamId64, proof, connection) {
  const kept = [...(state.voiceProofs.get(steamId64) ?? []), { proof, generation: connection.generation, region: connection.region }];
  state.voiceProofs.set(steamId64, kept.slice(-PROOFS_KEPT));
}

function keepBody(state, path, body) {
  state.voiceGrantBodies.push({ path, body });
  if (state.voiceGrantBodies.length > BODIES_KEPT) state.voiceGrantBodies.shift();
}

/** The caller's grant body, or a refusal answered and null. */
async function grantRequest({ state, req, res, cookies, params }, idPattern) {
  const session = signedIn(state, req, cookies, res);
  if (!session) return null;
  const body = await readJson(req);
  const channelId = decodeURIComponent(params[0]);
  if (!body || !idPattern.test(channelId)) {
    send(res, 400, { error: 'bad-request' });
    return null;
  }
  keepBody(state, req.url, body);
  return { session, body, channelId };
}

const channelGrant = async (context) => {
  const asked = await grantRequest(context, CHANNEL_ID);
  if (!asked) return undefined;
  const { state, res } = context;
  const { session, body, channelId } = asked;
  const room = voiceChannelOf(state, channelId);
  if (!room) return send(res, 404, { error: 'not-found' });
  const rights = voiceRights(state, session.steamId64, channelId);
  if (!rights) return send(res, 403, { error: 'forbidden' });
  if (!rights.connect) return send(res, 403, { error: 'no-connect' });
  const until = timeoutUntil(room.guild, session.steamId64);
  if (until !== null) return send(res, 403, { error: 'timed-out', until: new Date(until).toISOString() });
  if (!state.config.voiceRoom) return send(res, 503, { error: 'voice-unavailable' });
  if (body.audioParent !== undefined) return audioAfterPage(context, session, rights, body);
  return send(res, 200, grantFor(state, session, rights, body, `ch_${channelId}`, { guildId: room.guild.id, canStream: rights.stream, canCam: rights.camera }));
};

const callGrant = async (context) => {
  const asked = await grantRequest(context, CONVERSATION_ID);
  if (!asked) return undefined;
  const { state, res } = context;
  const { session, body, channelId } = asked;
  const members = state.conversations.get(channelId);
  if (!members) return send(res, 404, { error: 'not-found' });
  if (!members.has(session.steamId64)) return send(res, 403, { error: 'forbidden' });
  if (!state.config.voiceRoom) return send(res, 503, { error: 'voice-unavailable' });
  const rights = { connect: true, speak: true, stream: true, camera: true };
  if (body.audioParent !== undefined) return audioAfterPage(context, session, rights, body);
  return send(res, 200, grantFor(state, session, rights, body, `dm_${channelId}`, {}));
};

/**
 * The audio leg's token after the page leg joined a regional room: the call session must be of the
 * current connection and the page proof one granted to the person for it.
 */
function audioAfterPage({ state, res }, session, rights, body) {
  const region = state.config.voiceRegion;
  const parent = body.audioParent;
  const connection = parent?.connection;
  const granted = (state.voiceProofs.get(session.steamId64) ?? []).some(
    (kept) => kept.proof === body.pageProof && kept.generation === region?.generation && kept.region === region?.region,
  );
  const current = !!region && connection?.generation === region.generation && connection.region === region.region && connection.revision === region.revision;
  if (body.nativeVoice !== true || typeof parent?.participantSid !== 'string' || !PARTICIPANT_SID.test(parent.participantSid)) {
    return send(res, 400, { error: 'bad-request' });
  }
  if (!current || !granted) return send(res, 409, { error: 'session-changed' });
  const account = state.accounts.get(session.steamId64);
  const room = `vr_${region.generation.replaceAll('-', '')}`;
  const audioToken = audioLegToken(state, session, rights, room, account?.name ?? session.steamId64, parent.participantSid);
  const reply = { url: state.config.voiceRoom.url, connection: { region: region.region, generation: region.generation, revision: region.revision }, audioParent: parent, audioToken };
  return send(res, 200, reply);
}

/** Whether the person sits in the call of that room, as the stand-in last announced it. */
const sitsIn = (state, roomId, userId) => (state.voiceRooms.get(roomId) ?? []).some((user) => user.id === userId);

/** A voice channel's call, where the person's rights decide; a direct conversation's, where membership does. */
const CHANNEL_CALL = { id: CHANNEL_ID, found: (state, id) => voiceChannelOf(state, id) !== null };
const DM_CALL = { id: CONVERSATION_ID, found: (state, id) => state.conversations.has(id) };
const member = (state, userId, id) => state.conversations.get(id).has(userId);
const withRight = (name) => (state, userId, id) => {
  const rights = voiceRights(state, userId, id);
  return rights?.[name] ? rights : null;
};

/**
 * The guards of a request only a member sitting in the call may make, in order: signed in, a
 * well-formed id, a call place that exists, the person's right there (`allowed` answers it, or
 * nothing), and their seat in the call. Answers the session, the id and the right, or null once it
 * has answered the request itself.
 */
function callMember({ state, req, res, cookies, params }, place, allowed) {
  const session = signedIn(state, req, cookies, res);
  if (!session) return null;
  const channelId = decodeURIComponent(params[0]);
  const refuse = (status, error) => {
    send(res, status, { error });
    return null;
  };
  if (!place.id.test(channelId)) return refuse(400, 'bad-request');
  if (!place.found(state, channelId)) return refuse(404, 'not-found');
  const right = allowed(state, session.steamId64, channelId);
  if (!right) return refuse(403, 'forbidden');
  if (!sitsIn(state, channelId, session.steamId64)) return refuse(409, 'not-in-call');
  return { session, channelId, right };
}

const channelFallback = async (context) => {
  const seat = callMember(context, CHANNEL_CALL, withRight('connect'));
  if (seat) send(context.res, 200, { canSpeak: seat.right.speak });
};

const callFallback = async (context) => {
  if (callMember(context, DM_CALL, member)) send(context.res, 200, { canSpeak: true });
};

const REPORTS_KEPT = 100;
const REPORT_TEXT = /^[\p{L}\p{N}_-]{1,64}$/u;

// A page's report of what went wrong on its device: kept for tests, answered with nothing.
const clientReport = async ({ state, req, res, cookies }) => {
  const session = signedIn(state, req, cookies, res);
  if (!session) return undefined;
  const body = await readJson(req);
  const fields = ['вид', 'kind', 'engine', 'platform'];
  if (!body || !fields.every((key) => typeof body[key] === 'string' && REPORT_TEXT.test(body[key]))) return send(res, 400, { error: 'bad-request' });
  state.clientReports.push({ by: session.steamId64, ...Object.fromEntries(fields.map((key) => [key, body[key]])) });
  if (state.clientReports.length > REPORTS_KEPT) state.clientReports.shift();
  return send(res, 204, '');
};

const VIDEO_LEG_SUFFIX = '~v';

/** The share leg's token: the "~v" participant of the room, publishing only the screen and its sound. */
function screenLegToken(state, session, room) {
  const account = state.accounts.get(session.steamId64);
  const token = mintRoomToken(state.config.voiceRoom, {
    identity: `${session.steamId64}${VIDEO_LEG_SUFFIX}`,
    name: account?.name ?? session.steamId64,
    room: state.config.voiceRegion ? `vr_${state.config.voiceRegion.generation.replaceAll('-', '')}` : room,
    sources: ['screen_share', 'screen_share_audio'],
    attributes: { leg: 'v' },
  });
  return { token };
}

/** The share leg is only for a person sitting in that call who may stream there. */
const screenLeg = (place, allowed, roomPrefix) => async (context) => {
  const seat = callMember(context, place, allowed);
  if (!seat) return;
  const { state, res } = context;
  if (!state.config.voiceRoom) return send(res, 503, { error: 'voice-unavailable' });
  send(res, 200, screenLegToken(state, seat.session, `${roomPrefix}${seat.channelId}`));
};
const channelScreenLeg = screenLeg(CHANNEL_CALL, withRight('stream'), 'ch_');
const callScreenLeg = screenLeg(DM_CALL, member, 'dm_');

export const voiceGrantPatterns = [
  { method: 'POST', pattern: /^\/api\/client-report$/, handle: clientReport },
  { method: 'POST', pattern: /^\/api\/channels\/([^/]+)\/voice-token$/, handle: channelGrant },
  { method: 'POST', pattern: /^\/api\/channels\/([^/]+)\/voice-token\/prewarm$/, handle: channelGrant },
  { method: 'POST', pattern: /^\/api\/dms\/([^/]+)\/call-token$/, handle: callGrant },
  { method: 'POST', pattern: /^\/api\/channels\/([^/]+)\/voice-native-fallback$/, handle: channelFallback },
  { method: 'POST', pattern: /^\/api\/dms\/([^/]+)\/voice-native-fallback$/, handle: callFallback },
  { method: 'POST', pattern: /^\/api\/channels\/([^/]+)\/voice-screen-leg$/, handle: channelScreenLeg },
  { method: 'POST', pattern: /^\/api\/dms\/([^/]+)\/voice-screen-leg$/, handle: callScreenLeg },
];
