// "/api/push/…": the VAPID key, browser push subscriptions and the phone application's device tokens.
import { createHash, generateKeyPairSync } from 'node:crypto';
import { readJson, send } from '../http.js';
import { sessionOf } from './auth.js';

// One key pair per process: the page caches the public key for its life anyway.
const VAPID_PUBLIC_KEY = (() => {
  const { x, y } = generateKeyPairSync('ec', { namedCurve: 'prime256v1' }).publicKey.export({ format: 'jwk' });
  return Buffer.concat([Buffer.from([4]), Buffer.from(x, 'base64url'), Buffer.from(y, 'base64url')]).toString('base64url');
})();

const FCM_TOKEN = /^[A-Za-z0-9_:.-]{1,4096}$/;
const books = new WeakMap();

/** Subscriptions by endpoint (with their account) and device tokens (with the session that registered them). */
function bookOf(state) {
  let book = books.get(state);
  if (!book) {
    book = { subscriptions: new Map(), tokens: new Map() };
    books.set(state, book);
  }
  return book;
}

function signedIn(state, req, cookies, res) {
  const session = sessionOf(state, req, cookies);
  if (!session || session.revoked || !state.accounts.has(session.steamId64)) {
    send(res, 401, { error: 'unauthorized' });
    return null;
  }
  return session;
}

const isText = (value, max) => typeof value === 'string' && value.length > 0 && value.length <= max;

function isSubscription(body) {
  if (!isText(body?.endpoint, 2048) || !/^https:\/\//.test(body.endpoint)) return false;
  return isText(body.keys?.p256dh, 256) && isText(body.keys?.auth, 256);
}

export const pushRoutes = {
  'GET /api/push/vapid': ({ res }) => send(res, 200, { enabled: true, publicKey: VAPID_PUBLIC_KEY }),

  'POST /api/push/subscribe': async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (!isSubscription(body)) return send(res, 400, { error: 'bad-subscription' });
    bookOf(state).subscriptions.set(body.endpoint, { steamId64: session.steamId64, keys: body.keys });
    return send(res, 201, { ok: true });
  },

  'POST /api/push/unsubscribe': async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (!isText(body?.endpoint, 2048)) return send(res, 400, { error: 'bad-request' });
    const { subscriptions } = bookOf(state);
    if (subscriptions.get(body.endpoint)?.steamId64 === session.steamId64) subscriptions.delete(body.endpoint);
    return send(res, 204, '');
  },

  'POST /api/push/fcm': async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (!FCM_TOKEN.test(body?.token ?? '') || body.platform !== 'android') return send(res, 400, { error: 'bad-request' });
    const { tokens } = bookOf(state);
    // A token still held by a live session of another account is a conflict.
    const holder = state.sessionFor(tokens.get(body.token) ?? '');
    if (holder && !holder.revoked && holder.steamId64 !== session.steamId64) return send(res, 409, { error: 'token-taken' });
    tokens.set(body.token, session.token);
    // The binding names this session, so the phone can tell whose notification it shows.
    return send(res, 200, { sessionBinding: createHash('sha256').update(session.token).digest('hex') });
  },

  'DELETE /api/push/fcm': async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (!FCM_TOKEN.test(body?.token ?? '')) return send(res, 400, { error: 'bad-request' });
    const { tokens } = bookOf(state);
    if (state.sessionFor(tokens.get(body.token) ?? '')?.steamId64 === session.steamId64) tokens.delete(body.token);
    return send(res, 204, '');
  },
};
