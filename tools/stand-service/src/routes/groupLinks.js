// "/api/dms/{id}/invite": a group's invitation link. Any member may read it and make one; the one
// who made it or the group's owner may revoke it. A link lives two days and opens "/g/{code}".
import { randomInt } from 'node:crypto';
import { send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';

const ID = /^[A-Za-z0-9_-]{1,64}$/;
const ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789';
const CODE_LENGTH = 10;
const LIFETIME_MS = 2 * 86_400_000;

const newCode = () => Array.from({ length: CODE_LENGTH }, () => ALPHABET[randomInt(ALPHABET.length)]).join('');

function linksOf(state) {
  state.groupLinks ??= new Map();
  return state.groupLinks;
}

/** The caller's group with its live link, or null after answering. */
function found(state, session, rawId, res) {
  const id = decodeURIComponent(rawId);
  const members = ID.test(id) ? state.conversations.get(id) : undefined;
  const group = members && state.groups.get(id);
  if (!group || !members.has(session.steamId64)) return send(res, 404, { error: 'not-found' }), null;
  const link = linksOf(state).get(id);
  if (link && link.expiresAt <= Date.now()) {
    linksOf(state).delete(id);
    state.groupInvites.delete(link.code);
  }
  return { id, members, group, link: linksOf(state).get(id) ?? null };
}

const body = (link) => (link ? { code: link.code, expiresAt: new Date(link.expiresAt).toISOString() } : { code: null, expiresAt: null });

export const groupLinkPatterns = [
  {
    method: 'GET',
    pattern: /^\/api\/dms\/([^/]+)\/invite$/,
    handle: ({ state, req, res, cookies, params }) => {
      const session = signedIn(state, req, cookies, res);
      const group = session && found(state, session, params[0], res);
      if (group) send(res, 200, body(group.link));
    },
  },
  {
    method: 'POST',
    pattern: /^\/api\/dms\/([^/]+)\/invite$/,
    handle: ({ state, req, res, cookies, params }) => {
      const session = signedIn(state, req, cookies, res);
      const group = session && found(state, session, params[0], res);
      if (!group) return;
      if (group.link) return send(res, 200, body(group.link));
      const link = { code: newCode(), expiresAt: Date.now() + LIFETIME_MS, by: session.steamId64 };
      linksOf(state).set(group.id, link);
      state.groupInvites.set(link.code, { name: group.group.name, capacity: group.group.capacity, members: group.members });
      return send(res, 200, body(link));
    },
  },
  {
    method: 'DELETE',
    pattern: /^\/api\/dms\/([^/]+)\/invite$/,
    handle: ({ state, req, res, cookies, params }) => {
      const session = signedIn(state, req, cookies, res);
      const group = session && found(state, session, params[0], res);
      if (!group) return;
      if (!group.link) return send(res, 200, { ok: true, было: false });
      if (group.link.by !== session.steamId64 && group.group.createdBy !== session.steamId64) return send(res, 403, { error: 'not yours' });
      linksOf(state).delete(group.id);
      state.groupInvites.delete(group.link.code);
      return send(res, 200, { ok: true, было: true });
    },
  },
];
