// "/api/users/{id}/block|ignore" and "/api/me/blocks|ignores": whom an account blocked or ignores,
// kept per account. A block ends the friendship and the requests both ways.
import { send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';
import { listOf } from '../blockLists.js';
import { circleOf } from './friends.js';

const LIST_MAX = 1000;

function personOf(state, id) {
  const account = state.accounts.get(id);
  return { steamId64: id, name: account?.name ?? id, avatar: account?.avatar ?? null };
}

/** Drops every tie of friendship between the two and tells both pages. */
function unfriend(state, me, other) {
  for (const [one, two] of [
    [me, other],
    [other, me],
  ]) {
    const circle = circleOf(state, one);
    circle.friends.delete(two);
    circle.incoming.delete(two);
    circle.outgoing.delete(two);
    state.gatewayServer?.push({ t: 'friends:sync', d: { delta: { remove: [{ id: two }] } } }, one);
  }
}

const change = (method, kind) => ({
  method,
  pattern: new RegExp(`^/api/users/([^/]+)/${kind === 'blocks' ? 'block' : 'ignore'}$`),
  handle: ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const me = session.steamId64;
    const other = decodeURIComponent(params[0]);
    if (other === me) return send(res, 400, { error: 'self' });
    if (!state.accounts.has(other)) return send(res, 404, { error: 'unknown-user' });
    const list = listOf(state, kind, me);
    if (method === 'DELETE') list.delete(other);
    else {
      if (!list.has(other) && list.size >= LIST_MAX) return send(res, 409, { error: 'too-many' });
      list.add(other);
      if (kind === 'blocks') unfriend(state, me, other);
    }
    state.gatewayServer?.push({ t: `${kind}:sync`, d: {} }, me);
    return send(res, 200, { ok: true });
  },
});

const list = (kind) => ({
  method: 'GET',
  pattern: new RegExp(`^/api/me/${kind}$`),
  handle: ({ state, req, res, cookies }) => {
    const session = signedIn(state, req, cookies, res);
    if (session) send(res, 200, [...listOf(state, kind, session.steamId64)].map((id) => personOf(state, id)));
  },
});

export const blockPatterns = [list('blocks'), list('ignores'), ...['POST', 'DELETE'].flatMap((method) => [change(method, 'blocks'), change(method, 'ignores')])];
