// "/api/…" of channel history and read state beyond the latest page: pages after or around a
// message, unread counts, notification mutes and whole-guild reads. Mutes are kept beside the
// stored chat, so a stand reset empties them too.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { chatPatterns } from './chat.js';
import { dressedAll } from '../feedStore.js';
import { hiddenFrom } from '../visibility.js';

const PAGE = 50;
const HALF = PAGE / 2;
const MESSAGES = /^\/api\/channels\/([^/]+)\/messages$/;
const latestPage = chatPatterns.find((entry) => entry.method === 'GET' && entry.pattern.source === MESSAGES.source);

const stores = new WeakMap();
function mutesOf(state, userId) {
  let store = stores.get(state.chat);
  if (!store) stores.set(state.chat, (store = new Map()));
  if (!store.has(userId)) store.set(userId, { mutes: {}, levels: {} });
  return store.get(userId);
}

const messagesPage = {
  method: 'GET',
  pattern: MESSAGES,
  handle: (context) => {
    const { state, req, res, cookies, url, params } = context;
    const after = url.searchParams.get('after');
    const around = url.searchParams.get('around');
    if (after === null && around === null) return latestPage.handle(context);
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const channelId = decodeURIComponent(params[0]);
    if (hiddenFrom(state, session.steamId64, channelId)) return send(res, 404, { error: 'not-found' });
    const all = state.chat.channels.get(channelId) ?? [];
    const dress = (list) => dressedAll(state, session.steamId64, list);
    if (after !== null) return send(res, 200, dress(all.filter((message) => message.id > after).slice(0, PAGE)));
    const at = all.findIndex((message) => message.id === around);
    return send(res, 200, at < 0 ? [] : dress(all.slice(Math.max(0, at - HALF), at + HALF)));
  },
};

const route = (method, pattern, handle) => ({ method, pattern, handle });

export const historyPatterns = [
  messagesPage,
  route('GET', /^\/api\/me\/unread$/, ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const reads = {};
    for (const [channelId, list] of state.chat.channels) if (list.length > 0 && !hiddenFrom(state, session.steamId64, channelId)) reads[channelId] = list[list.length - 1].createdAt;
    return send(res, 200, { reads, channelGuild: {}, mentionReads: {}, непрочитано: {} });
  }),
  route('GET', /^\/api\/me\/mutes$/, ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (session) send(res, 200, mutesOf(state, session.steamId64));
  }),
  route('PUT', /^\/api\/me\/mute$/, async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (typeof body?.targetId !== 'string' || !['all', 'mentions', 'none'].includes(body.level)) return send(res, 400, { error: 'bad-request' });
    const own = mutesOf(state, session.steamId64);
    delete own.mutes[body.targetId];
    delete own.levels[body.targetId];
    if (body.level !== 'all') own.mutes[body.targetId] = typeof body.until === 'string' ? body.until : null;
    if (body.level !== 'mentions') own.levels[body.targetId] = body.level;
    return send(res, 200, { ok: true });
  }),
  route('DELETE', /^\/api\/me\/mute$/, async ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    if (typeof body?.targetId !== 'string') return send(res, 400, { error: 'bad-request' });
    const own = mutesOf(state, session.steamId64);
    delete own.mutes[body.targetId];
    delete own.levels[body.targetId];
    return send(res, 200, { ok: true });
  }),
  route('POST', /^\/api\/me\/read-guild$/, async ({ state, req, res, cookies }) => {
    if (!signedIn(state, req, cookies, res)) return;
    const body = await readJson(req);
    return typeof body?.guildId === 'string' ? send(res, 204, '') : send(res, 400, { error: 'bad-request' });
  }),
];
