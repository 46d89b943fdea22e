// "/api/…" of chat: channel pages, the by-nonce lookup and read marks, over what the gateway stored.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { dressedAll } from '../feedStore.js';
import { pinIdsOf } from './feed.js';
import { hiddenFrom } from '../visibility.js';

export const chatPatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/channels\/([^/]+)\/messages$/,
    handle: ({ state, req, res, cookies, url, params }) => {
      const session = signedIn(state, req, cookies, res);
      if (!session) return;
      const channelId = decodeURIComponent(params[0]);
      if (hiddenFrom(state, session.steamId64, channelId)) return send(res, 404, { error: 'not-found' });
      const all = state.chat.channels.get(channelId) ?? [];
      const before = url.searchParams.get('before');
      const page = dressedAll(state, session.steamId64, (before ? all.filter((message) => message.id < before) : all).slice(-50));
      return send(res, 200, url.searchParams.get('with') === 'pins' ? { messages: page, pinIds: pinIdsOf(state, channelId), jrev: `${all.length}-0` } : page);
    },
  },
];

export const chatRoutes = {
  'POST /api/messages/by-nonce': async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    const nonces = Array.isArray(body?.nonces) ? body.nonces.filter((nonce) => typeof nonce === 'string').slice(0, 30) : [];
    const map = {};
    const messages = [];
    for (const nonce of nonces) {
      const message = state.chat.byNonce.get(`${session.steamId64}:${nonce}`);
      if (!message) continue;
      map[nonce] = message.id;
      messages.push(message);
    }
    return send(res, 200, { nonces: map, messages });
  },
  'POST /api/me/read': async ({ state, req, res, cookies }) => {
    if (!signedIn(state, req, cookies, res)) return;
    await readJson(req);
    return send(res, 204, '');
  },
};
