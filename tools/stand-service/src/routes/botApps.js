// The developer portal's requests under "/api/bot-platform/apps" and the bot program's own
// "PUT /api/bot/v1/commands": only the owner reads or changes an application, only while the
// bots platform is open to them, every change carries the portal header, a switched-off
// application changes no more, and a bot token registers commands only while it is current.
import { readBody, readJson, send } from '../http.js';
import { appOfToken, APPS_PER_OWNER, botAppsOf, catalogEligible, createApp, installCountOf, issueToken, keepCatalogHonest, ownedBy, ownerView, readCommands, revokeToken } from '../botApps.js';
import { botPlatformOf } from '../botPlatform.js';
import { deliver, eventsUrlAcceptable, newEventsSecret, pingAnswered } from '../botEvents.js';
import { checkedEventsAddress } from '../externalAddress.js';
import { PERM } from '../guildRights.js';
import { signedInSession as signedIn } from './auth.js';
import { ownPicture } from './uploads.js';

const APP = '/api/bot-platform/apps/([0-9a-f-]{36})';
const BOT_KEYS = new Set(['avatar', 'public', 'messageContent', 'defaultPermissions', 'listed']);

/** The signed-in person with the bots platform open to them, or null after refusing. */
export function developer(state, req, cookies, res) {
  const session = signedIn(state, req, cookies, res);
  if (!session) return null;
  if (state.accounts.get(session.steamId64)?.bots !== true) {
    send(res, 403, { error: 'bot_forbidden' });
    return null;
  }
  if (req.method !== 'GET' && req.headers['x-quorin-bot-portal'] !== '1') {
    send(res, 403, { error: 'bot_forbidden' });
    return null;
  }
  return session;
}

/** The person's own application; another's or none reads as not found, a switched-off one refuses changes. */
function ownApp(state, req, cookies, res, params) {
  const session = developer(state, req, cookies, res);
  if (!session) return null;
  const app = botAppsOf(state).get(params[0]);
  if (!app || app.ownerId !== session.steamId64) {
    send(res, 404, { error: 'bot_not_found' });
    return null;
  }
  if (app.disabled && req.method !== 'GET') {
    send(res, 403, { error: 'bot_forbidden' });
    return null;
  }
  return app;
}

const route = (method, path, handle) => ({ method, pattern: new RegExp(`^${path}$`), handle });
const invalid = (res) => send(res, 400, { error: 'bot_invalid_request' });
const isMask = (value) => Number.isSafeInteger(value) && value >= 0;
const installationsOf = (state, app) => [...botPlatformOf(state).installs.values()].flat().filter((item) => item.applicationId === app.id);

function eventsAnswer(app, installations, secret) {
  return { url: app.eventsUrl, version: app.eventsVersion, installations, secret };
}

/** A picture an application may show: none, the one it shows now, or a picture its owner uploaded. */
const ownerPicture = (state, app, value, current) => value === null || (typeof value === 'string' && (value === current || ownPicture(state, value, app.ownerId)));

export const botAppPatterns = [
  route('GET', '/api/bot-platform/apps', ({ state, req, res, cookies }) => {
    const session = developer(state, req, cookies, res);
    if (session) send(res, 200, ownedBy(state, session.steamId64).map((app) => ownerView(state, app)));
  }),
  route('POST', '/api/bot-platform/apps', async ({ state, req, res, cookies }) => {
    const session = developer(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req, 16 * 1024);
    const name = typeof body?.name === 'string' ? body.name.trim() : '';
    if (name.length < 1 || name.length > 64) return invalid(res);
    if (ownedBy(state, session.steamId64).length >= APPS_PER_OWNER) return send(res, 429, { error: 'bot_quota', max: APPS_PER_OWNER });
    const { app, token } = createApp(state, session.steamId64, name);
    send(res, 201, { application: ownerView(state, app), token });
  }),
  route('PATCH', APP, async ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (!app) return;
    const body = await readJson(req, 16 * 1024);
    const name = typeof body?.name === 'string' ? body.name.trim() : '';
    const fits = name.length >= 1 && name.length <= 64 && typeof body.description === 'string' && body.description.length <= 1000 && ownerPicture(state, app, body.icon, app.icon);
    if (!fits) return invalid(res);
    Object.assign(app, { name, description: body.description, icon: body.icon });
    keepCatalogHonest(app);
    send(res, 200, ownerView(state, app));
  }),
  route('PATCH', `${APP}/bot`, async ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (!app) return;
    const body = await readJson(req, 4096);
    const keys = Object.keys(body ?? {});
    if (keys.length !== 1 || !BOT_KEYS.has(keys[0])) return invalid(res);
    const [key] = keys;
    const value = body[key];
    if (key === 'avatar') {
      if (!ownerPicture(state, app, value, app.botAvatar)) return invalid(res);
      app.botAvatar = value;
    } else if (key === 'defaultPermissions') {
      if (!isMask(value)) return invalid(res);
      // ADMIN is the lowest bit and is never asked for.
      app.defaultPermissions = value % 2 === PERM.ADMIN ? value - PERM.ADMIN : value;
    } else {
      if (typeof value !== 'boolean') return invalid(res);
      if (key === 'listed' && value && !catalogEligible(app)) return send(res, 409, { error: 'bot_catalog_unmet' });
      app[key] = value;
    }
    keepCatalogHonest(app);
    send(res, 200, ownerView(state, app));
  }),
  route('POST', `${APP}/token/rotate`, ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (!app) return;
    const token = issueToken(app);
    for (const install of installationsOf(state, app)) install.tokenVersion = app.tokenVersion;
    send(res, 200, { token, tokenVersion: app.tokenVersion });
  }),
  route('DELETE', `${APP}/token`, ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (!app) return;
    revokeToken(app);
    for (const install of installationsOf(state, app)) install.tokenVersion = app.tokenVersion;
    send(res, 200, { token: null, tokenVersion: app.tokenVersion });
  }),
  route('GET', `${APP}/commands`, ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (app) send(res, 200, app.commands);
  }),
  route('PUT', `${APP}/events`, async ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (!app) return;
    const body = await readJson(req, 8192);
    const url = typeof body?.url === 'string' ? body.url.trim() : '';
    // Only an external host: nothing is sent to the service's own network, not even the ping.
    if (!eventsUrlAcceptable(url) || !(await checkedEventsAddress(new URL(url), state.resolveHost))) return send(res, 400, { error: 'bot_events_url_refused' });
    const fresh = app.eventsSecret === null;
    const secret = fresh ? newEventsSecret() : app.eventsSecret;
    if (!(await pingAnswered(url, secret, state.resolveHost))) return send(res, 400, { error: 'bot_events_url_refused' });
    const same = url === app.eventsUrl;
    Object.assign(app, { eventsUrl: url, eventsSecret: secret });
    if (!same) app.eventsVersion += 1;
    send(res, 200, eventsAnswer(app, same ? null : installationsOf(state, app).length, fresh ? secret : null));
  }),
  route('POST', `${APP}/events/secret/rotate`, ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (!app) return;
    if (app.eventsUrl === null) return send(res, 409, { error: 'bot_conflict' });
    app.eventsSecret = newEventsSecret();
    app.eventsVersion += 1;
    send(res, 200, eventsAnswer(app, null, app.eventsSecret));
  }),
  route('DELETE', `${APP}/events`, ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (!app) return;
    Object.assign(app, { eventsUrl: null, eventsSecret: null });
    app.eventsVersion += 1;
    send(res, 200, eventsAnswer(app, installationsOf(state, app).length, null));
  }),
  route('POST', `${APP}/events/test`, async ({ state, req, res, cookies, params }) => {
    const app = ownApp(state, req, cookies, res, params);
    if (!app) return;
    if (app.eventsUrl === null) return send(res, 409, { error: 'bot_not_listening' });
    const { id, outcome } = await deliver(app.eventsUrl, app.eventsSecret, 'test', { applicationId: app.id, installCount: installCountOf(state, app) }, undefined, state.resolveHost);
    send(res, 200, { id, outcome });
  }),
  route('PUT', '/api/bot/v1/commands', async ({ state, req, res }) => {
    const [scheme, token] = String(req.headers.authorization ?? '').split(' ');
    const app = scheme === 'Bot' ? appOfToken(state, token) : null;
    if (!app || app.disabled) return send(res, 401, { error: 'bot_unauthorized' });
    let body = null;
    try {
      body = JSON.parse(await readBody(req, 256 * 1024));
    } catch {
      // Too large or not JSON: refused below.
    }
    const items = readCommands(body);
    if (items === null) return invalid(res);
    app.commands = { revision: app.commands.revision + 1, items };
    send(res, 200, app.commands);
  }),
];
