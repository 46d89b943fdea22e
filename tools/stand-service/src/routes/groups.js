// A group conversation's members: adding a person while the group has room, and the creator's
// removal of someone else, told to the group through `dm:left` and to the removed person through
// `dm:gone`. "/__stand/seed-group" lays a group out for the browser tests.
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';

const ID = /^[A-Za-z0-9_-]{1,64}$/;
const PERSON = /^(?:\d{17}|u[a-z0-9]{16,40})$/;
export const GROUP_MAX = 10;
const NAME_MAX = 100;

/** The group the caller belongs to, or null after answering 404. */
function ownGroup(state, session, rawId, res) {
  const id = decodeURIComponent(rawId);
  const members = ID.test(id) ? state.conversations.get(id) : undefined;
  const group = members && state.groups.get(id);
  if (!group || !members.has(session.steamId64)) return send(res, 404, { error: 'not-found' }), null;
  return { id, members, group };
}

const addMember = {
  method: 'POST',
  pattern: /^\/api\/dms\/([^/]+)\/members$/,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = await readJson(req);
    const found = ownGroup(state, session, params[0], res);
    if (!found) return;
    const person = body?.steamId64;
    if (typeof person !== 'string' || !PERSON.test(person)) return send(res, 400, { error: 'bad-request' });
    const account = state.accounts.get(person);
    if (!account) return send(res, 404, { error: 'unknown-user' });
    if (found.members.has(person)) return send(res, 409, { error: 'already-member' });
    if (found.members.size >= found.group.capacity) return send(res, 409, { error: 'group-full', max: found.group.capacity });
    found.members.add(person);
    return send(res, 200, { ok: true, name: account.name ?? person });
  },
};

const removeMember = {
  method: 'DELETE',
  pattern: /^\/api\/dms\/([^/]+)\/members\/([^/]+)$/,
  handle: ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const found = ownGroup(state, session, params[0], res);
    if (!found) return;
    const person = decodeURIComponent(params[1]);
    if (!PERSON.test(person) || person === session.steamId64) return send(res, 400, { error: 'bad-request' });
    if (found.group.createdBy !== session.steamId64) return send(res, 403, { error: 'forbidden' });
    if (!found.members.delete(person)) return send(res, 404, { error: 'not-member' });
    for (const member of found.members) state.gatewayServer?.push({ t: 'dm:left', d: { id: found.id, userId: person } }, member);
    state.gatewayServer?.push({ t: 'dm:gone', d: { id: found.id } }, person);
    return send(res, 200, { ok: true });
  },
};

export const groupPatterns = [addMember, removeMember];

export const groupSeedRoutes = {
  'POST /__stand/seed-group': async ({ state, req, res }) => {
    const body = (await readJson(req)) ?? {};
    const { id, name = null, createdBy, memberIds, capacity = GROUP_MAX } = body;
    const valid =
      typeof id === 'string' && ID.test(id) &&
      (name === null || (typeof name === 'string' && name.length <= NAME_MAX)) &&
      Array.isArray(memberIds) && memberIds.length >= 2 && memberIds.length <= capacity && memberIds.every((person) => typeof person === 'string' && state.accounts.has(person)) &&
      typeof createdBy === 'string' && memberIds.includes(createdBy) &&
      Number.isInteger(capacity) && capacity >= 2 && capacity <= GROUP_MAX;
    if (!valid) return send(res, 400, { error: 'bad-request' });
    state.conversations.set(id, new Set(memberIds));
    state.groups.set(id, { name, createdBy, capacity });
    return send(res, 200, { ok: true });
  },
};
