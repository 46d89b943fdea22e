// "/api/…" slices the signed-in page loads at start: the bootstrap, guilds, direct messages and the
// settings save.
import { readJson, send } from '../http.js';
import { sessionOf } from './auth.js';
import { ownPicture } from './uploads.js';
import { conversationsOf, guildsOf } from './frame.js';
import { friendsBody } from './friends.js';
import { identityClosed, refuseIdentity } from '../identityLock.js';

const HIDDEN_LISTS_MAX = 100;
const GUILD_ID_MAX = 64;
// The settings that are part of how the person looks to others.
const LOOK_SETTINGS = ['pronouns', 'bio', 'banner', 'bannerColor', 'profileBg', 'profileEffect', 'profileFrame'];
const putsOnLook = (settings, patch) => LOOK_SETTINGS.some((key) => typeof patch[key] === 'string' && patch[key] !== '' && patch[key] !== settings[key]);
const hiddenListValid = (value) => Array.isArray(value) && value.length <= HIDDEN_LISTS_MAX && value.every((id) => typeof id === 'string' && id.length <= GUILD_ID_MAX);

function account(state, req, cookies, res) {
  const session = sessionOf(state, req, cookies);
  const found = session && !session.revoked ? state.accounts.get(session.steamId64) : null;
  if (!found) send(res, 401, { error: 'unauthorized' });
  return found;
}

/** The service's own server as home offers it to someone who has not joined it, else null. */
function officialFor(state, me) {
  const guild = state.officialGuild ? state.guilds.get(state.officialGuild) : undefined;
  if (!guild || guild.members.has(me)) return null;
  return { id: guild.id, name: guild.name, icon: guild.icon ?? null, ownerId: guild.ownerId ?? '', memberCount: guild.members.size };
}

export const sliceRoutes = {
  /** {guildId}: that server becomes the service's own one. */
  'POST /__stand/official-guild': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (typeof body?.guildId !== 'string' || !state.guilds.has(body.guildId)) return send(res, 400, { error: 'bad-request' });
    state.officialGuild = body.guildId;
    return send(res, 200, { ok: true });
  },
  'POST /api/guilds/official/join': ({ state, req, res, cookies }) => {
    const found = account(state, req, cookies, res);
    if (!found) return;
    const guild = state.officialGuild ? state.guilds.get(state.officialGuild) : undefined;
    if (!guild) return send(res, 404, { error: 'not-found' });
    guild.members.add(found.steamId64);
    return send(res, 200, { guildId: guild.id });
  },
  'GET /api/me/bootstrap': ({ state, req, res, cookies }) => {
    const found = account(state, req, cookies, res);
    if (!found) return;
    const me = found.steamId64;
    send(res, 200, { dms: conversationsOf(state, me), friends: friendsBody(state, me), unread: {}, mutes: {}, guilds: guildsOf(state, me), officialGuild: officialFor(state, me), capabilities: state.policy.capabilities, потолки: state.policy.ceilings });
  },
  'GET /api/guilds': ({ state, req, res, cookies }) => {
    const found = account(state, req, cookies, res);
    if (found) send(res, 200, guildsOf(state, found.steamId64));
  },
  'GET /api/dms': ({ state, req, res, cookies }) => {
    const found = account(state, req, cookies, res);
    if (found) send(res, 200, conversationsOf(state, found.steamId64));
  },
  'PATCH /api/me/settings': async ({ state, req, res, cookies }) => {
    const found = account(state, req, cookies, res);
    if (!found) return;
    const patch = await readJson(req);
    if (!patch || (patch.hiddenChecklists !== undefined && !hiddenListValid(patch.hiddenChecklists))) return send(res, 400, { error: 'bad-request' });
    if (putsOnLook(found.settings ?? {}, patch) && identityClosed(found)) return refuseIdentity(res);
    // The profile banner is empty or a picture this account uploaded.
    if (patch.banner !== undefined && patch.banner !== '' && patch.banner !== null && !ownPicture(state, patch.banner, found.steamId64)) return send(res, 400, { error: 'bad-request' });
    state.settingsSaves.push(patch);
    found.settings = { ...(found.settings ?? {}), ...patch };
    state.save();
    return send(res, 204, '');
  },
};
