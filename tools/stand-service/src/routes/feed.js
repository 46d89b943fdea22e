// "/api/…" of pins (the pinned messages, their ids, pinning and unpinning with the `pins:update`
// frame) and "/__stand/seed-channel", which fills a channel for the feed's tests and benchmarks.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { dressedAll, feedStoreOf } from '../feedStore.js';
import { seedChannel, SEED_MAX } from '../feedSeed.js';
import { hiddenFrom, seenMessage } from '../visibility.js';
import { mayPin } from '../permissions.js';

const PINS_MAX = 50;
const id = (text) => decodeURIComponent(text);
const route = (method, pattern, handle) => ({ method, pattern, handle });

export const pinIdsOf = (state, channelId) => feedStoreOf(state).pins.get(channelId) ?? [];

function pinChange(method) {
  return route(method, /^\/api\/messages\/([^/]+)\/pin$/, ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const found = seenMessage(state, session.steamId64, id(params[0]));
    if (!found) return send(res, 404, { error: 'message-gone' });
    if (!mayPin(state, session.steamId64, found.channelId)) return send(res, 403, { error: 'missing-permission' });
    const pins = feedStoreOf(state).pins;
    const now = pinIdsOf(state, found.channelId).filter((pinned) => pinned !== found.message.id);
    if (method === 'PUT') {
      if (now.length >= PINS_MAX) return send(res, 400, { error: 'pins-full' });
      now.push(found.message.id);
    }
    pins.set(found.channelId, now);
    state.gatewayServer?.pushToViewers({ t: 'pins:update', d: { channelId: found.channelId, ids: now } }, found.channelId);
    return send(res, 200, { ok: true });
  });
}

export const feedPatterns = [
  route('GET', /^\/api\/channels\/([^/]+)\/pins$/, ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const channelId = id(params[0]);
    if (hiddenFrom(state, session.steamId64, channelId)) return send(res, 404, { error: 'not-found' });
    const all = state.chat.channels.get(channelId) ?? [];
    const pinned = new Set(pinIdsOf(state, channelId));
    return send(res, 200, { pins: dressedAll(state, session.steamId64, all.filter((message) => pinned.has(message.id)).reverse()) });
  }),
  route('GET', /^\/api\/channels\/([^/]+)\/pin-ids$/, ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const channelId = id(params[0]);
    if (hiddenFrom(state, session.steamId64, channelId)) return send(res, 404, { error: 'not-found' });
    return send(res, 200, pinIdsOf(state, channelId));
  }),
  pinChange('PUT'),
  pinChange('DELETE'),
];

export const feedRoutes = {
  // {channelId, authorId, content, attachments?}: a message of that person, as if sent now.
  'POST /__stand/channel-message': async ({ state, req, res }) => {
    const body = await readJson(req);
    if (typeof body?.channelId !== 'string' || !state.accounts.has(body?.authorId) || typeof body.content !== 'string' || (body.attachments !== undefined && !Array.isArray(body.attachments))) return send(res, 400, { error: 'bad-request' });
    const { message } = state.gatewayServer.storeMessage({ steamId64: body.authorId }, { channelId: body.channelId, content: body.content, attachments: body.attachments });
    state.gatewayServer.pushToViewers({ t: 'msg:new', d: { message } }, body.channelId);
    return send(res, 200, { id: message.id });
  },
  'POST /__stand/seed-channel': async ({ state, req, res }) => {
    const body = await readJson(req);
    const count = body?.count;
    if (typeof body?.channelId !== 'string' || !Number.isInteger(count) || count < 0 || count > SEED_MAX) return send(res, 400, { error: 'bad-request' });
    const pinned = Array.isArray(body.pinned) ? body.pinned.filter(Number.isInteger).slice(0, PINS_MAX) : [];
    const crowd = Number.isInteger(body.crowd) ? Math.min(Math.max(body.crowd, 0), 1000) : 0;
    const list = seedChannel(state, { channelId: body.channelId, count, pinned, crowd, seed: Number.isInteger(body.seed) ? body.seed : 1 });
    return send(res, 200, { ids: list.map((message) => message.id), times: list.map((message) => message.createdAt) });
  },
};
