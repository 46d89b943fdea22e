// "/api/friends…", "/api/users/search" and "/api/steam/friends": friendships and requests between the
// stand's accounts, kept per account in memory, the search of people by name or handle, and the Steam
// friends a test set up for an account.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { blockedBy, blocksBetween } from '../blockLists.js';

const PERSON = /^\d{17}$/;
const SEARCH_PAGE = 20;
const QUERY_MAX = 100;

/** The friendship sets of one account, made on first use. */
export function circleOf(state, id) {
  state.circles ??= new Map();
  let circle = state.circles.get(id);
  if (!circle) {
    circle = { friends: new Set(), incoming: new Set(), outgoing: new Set() };
    state.circles.set(id, circle);
  }
  return circle;
}

function personOf(state, id) {
  const account = state.accounts.get(id);
  const record = { steamId64: id, name: account?.name ?? id, avatar: account?.avatar ?? null, username: account?.username ?? null };
  if (state.presenceOf?.(id) && state.presenceOf(id) !== 'offline') record.online = true;
  if (account?.online) record.online = true;
  return record;
}

/** The friends part of the bootstrap and of "GET /api/friends". */
export function friendsBody(state, me) {
  const circle = circleOf(state, me);
  const list = (set) => [...set].map((id) => personOf(state, id));
  return { friends: list(circle.friends), incoming: list(circle.incoming), outgoing: list(circle.outgoing), incomingTotal: circle.incoming.size };
}

const route = (method, pattern, handle) => ({
  method,
  pattern,
  handle: async ({ state, req, res, cookies, url, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = method === 'POST' ? await readJson(req) : null;
    if (method === 'POST' && (body === null || typeof body !== 'object')) return send(res, 400, { error: 'bad-request' });
    return handle({ state, res, url, me: session.steamId64, body, params });
  },
});

/** Tells both sides' pages what changed, as the service's gateway does. */
function sync(state, id, delta) {
  state.gatewayServer?.push({ t: 'friends:sync', d: { delta } }, id);
}

function befriend(state, me, other, from) {
  circleOf(state, me).friends.add(other);
  circleOf(state, other).friends.add(me);
  sync(state, me, { friends: [personOf(state, other)], remove: [{ id: other, from }] });
  sync(state, other, { friends: [personOf(state, me)], remove: [{ id: me, from: from === 'incoming' ? 'outgoing' : 'incoming' }] });
}

function request(state, me, other, res) {
  if (typeof other !== 'string' || !PERSON.test(other)) return send(res, 400, { error: 'invalid' });
  if (other === me) return send(res, 400, { error: 'self' });
  if (!state.accounts.has(other)) return send(res, 404, { error: 'unknown-user' });
  if (blockedBy(state, me, other)) return send(res, 403, { error: 'i-blocked' });
  if (blocksBetween(state, me, other)) return send(res, 403, { error: 'forbidden' });
  const mine = circleOf(state, me);
  const theirs = circleOf(state, other);
  if (mine.friends.has(other) || mine.outgoing.has(other)) return send(res, 409, { error: 'exists' });
  if (mine.incoming.has(other)) {
    mine.incoming.delete(other);
    theirs.outgoing.delete(me);
    befriend(state, me, other, 'incoming');
    return send(res, 200, { status: 'accepted' });
  }
  mine.outgoing.add(other);
  theirs.incoming.add(me);
  sync(state, me, { outgoing: [personOf(state, other)] });
  sync(state, other, { incoming: [personOf(state, me)] });
  return send(res, 200, { status: 'pending' });
}

/** How an account's Steam friend stands with them here, as the service tells it. */
function steamRelation(state, me, other) {
  const circle = circleOf(state, me);
  if (circle.friends.has(other)) return 'friend';
  if (circle.incoming.has(other)) return 'incoming';
  return circle.outgoing.has(other) ? 'sent' : 'add';
}

function steamFriends(state, me, res) {
  const setup = state.steamFriends?.get(me);
  if (!setup) return send(res, 200, { available: false, friends: [] });
  if (setup.busy) return send(res, 503, { error: 'steam-busy' });
  const known = setup.ids.filter((id) => state.accounts.has(id));
  return send(res, 200, { available: setup.available, friends: setup.available ? known.map((id) => ({ ...personOf(state, id), relation: steamRelation(state, me, id) })) : [] });
}

export const steamFriendRoutes = {
  /** {steamId64, ids, available?, busy?}: makes the account a Steam one with these Steam friends. */
  'POST /__stand/steam-friends': async ({ state, req, res }) => {
    const body = await readJson(req);
    const account = typeof body?.steamId64 === 'string' ? state.accounts.get(body.steamId64) : undefined;
    if (!account || !Array.isArray(body.ids) || !body.ids.every((id) => typeof id === 'string' && PERSON.test(id))) return send(res, 400, { error: 'bad-request' });
    account.provider = 'steam';
    state.steamFriends ??= new Map();
    state.steamFriends.set(account.steamId64, { ids: body.ids, available: body.available !== false, busy: body.busy === true });
    return send(res, 200, { ok: true });
  },
};

export const friendPatterns = [
  route('GET', /^\/api\/steam\/friends$/, ({ state, res, me }) => steamFriends(state, me, res)),
  route('GET', /^\/api\/friends$/, ({ state, res, me }) => send(res, 200, friendsBody(state, me))),
  route('POST', /^\/api\/friends\/request$/, ({ state, res, me, body }) => request(state, me, body.steamId64, res)),
  route('POST', /^\/api\/friends\/respond$/, ({ state, res, me, body }) => {
    const other = body.requester;
    const mine = circleOf(state, me);
    if (typeof other !== 'string' || !mine.incoming.has(other)) return send(res, 404, { error: 'not-found' });
    const theirs = circleOf(state, other);
    mine.incoming.delete(other);
    theirs.outgoing.delete(me);
    if (body.accept === true) befriend(state, me, other, 'incoming');
    else {
      sync(state, me, { remove: [{ id: other, from: 'incoming' }] });
      sync(state, other, { remove: [{ id: me, from: 'outgoing' }] });
    }
    return send(res, 200, { ok: true });
  }),
  route('DELETE', /^\/api\/friends\/(\d{17})$/, ({ state, res, me, params }) => {
    const other = params[0];
    const mine = circleOf(state, me);
    const theirs = circleOf(state, other);
    mine.friends.delete(other);
    theirs.friends.delete(me);
    mine.outgoing.delete(other);
    theirs.incoming.delete(me);
    sync(state, me, { remove: [{ id: other }] });
    sync(state, other, { remove: [{ id: me }] });
    return send(res, 200, { ok: true });
  }),
  route('GET', /^\/api\/users\/search$/, ({ state, res, url, me }) => {
    const query = (url.searchParams.get('q') ?? '').trim().toLowerCase().slice(0, QUERY_MAX);
    if (query.length < 2) return send(res, 200, { строки: [], ещё: false });
    const found = [...state.accounts.values()].filter((account) => `${account.name ?? ''} ${account.username ?? ''}`.toLowerCase().includes(query));
    return send(res, 200, { строки: found.slice(0, SEARCH_PAGE).map((account) => ({ ...personOf(state, account.steamId64), self: account.steamId64 === me })), ещё: found.length > SEARCH_PAGE });
  }),
];
