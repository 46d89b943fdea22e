// Grants of the voice rooms: the address of the local media room and a room token for it, minted
// for the caller with the sources their rights allow and the attributes their page announces; the
// same for a direct conversation's call and for grants asked for ahead. Without a media room set
// (`voiceRoom` in the config) the service answers that voice is unavailable. Tests script other
// answers (202, 429, 503) through "/__stand/script".
import { randomBytes } from 'node:crypto';
import { readJson, send } from '../http.js';
import { voiceRights } from '../permissions.js';
import { mintRoomToken } from '../roomTokens.js';
import { signedInSession as signedIn } from './auth.js';

const CHANNEL_ID = /^[0-9]{1,20}$/;
const CONVERSATION_ID = /^[0-9A-Za-z]{1,40}$/;
const BODIES_KEPT = 50;
const PROOFS_KEPT = 8;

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
    name: account?.name ?? session.steamId64,
    room,
    sources: sourcesOf(rights),
    attributes,
    ...(voiceRegion ? { canUpdateOwnMetadata: false } : {}),
  });
  return { url: voiceRoom.url, token, ...(connection ? { connection } : {}), ...(voiceDtx === true ? { dtx: true } : {}), ...extras };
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
  if (!state.config.voiceRoom) return send(res, 503, { error: 'voice-unavailable' });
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
  return send(res, 200, grantFor(state, session, rights, body, `dm_${channelId}`, {}));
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

export const voiceGrantPatterns = [
  { method: 'POST', pattern: /^\/api\/client-report$/, handle: clientReport },
  { method: 'POST', pattern: /^\/api\/channels\/([^/]+)\/voice-token$/, handle: channelGrant },
  { method: 'POST', pattern: /^\/api\/channels\/([^/]+)\/voice-token\/prewarm$/, handle: channelGrant },
  { method: 'POST', pattern: /^\/api\/dms\/([^/]+)\/call-token$/, handle: callGrant },
];
