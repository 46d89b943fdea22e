// A group conversation's members and settings: adding a person while the group has room, the
// creator's removal of someone else, told to the group through `dm:left` and to the removed person
// through `dm:gone`; renaming and a new icon by any member (`dm:sync`); leaving, after which the
// group passes to the longest-standing member left (`dm:left` with the owner); the creator's
// transfer (`dm:owner`) and deletion (`dm:gone` to all). A conversation of two has none of these.
// "/__stand/seed-group" lays a group out for the browser tests.
import { createRequire } from 'node:module';
import { readJson, send } from '../http.js';
import { signedInSession as signedIn } from './auth.js';

const { UPLOAD_PATH } = createRequire(import.meta.url)('../../web-shared/wire/common.js');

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

/**
 * The conversation the caller belongs to, or null after answering: 404 for one they are not in,
 * 409 with `notGroup` for a conversation of two.
 */
function ownConversation(state, session, rawId, res, notGroup) {
  const id = decodeURIComponent(rawId);
  const members = ID.test(id) ? state.conversations.get(id) : undefined;
  if (!members?.has(session.steamId64)) return send(res, 404, { error: 'not-found' }), null;
  const group = state.groups.get(id);
  if (!group) return send(res, 409, { error: notGroup }), null;
  return { id, members, group };
}

const tell = (state, people, frame) => {
  for (const person of people) state.gatewayServer?.push(frame, person);
};

/** The change a PATCH asks for, or null when it names nothing or something unreadable. */
function settingsOf(body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) return null;
  const changes = {};
  if (body.name !== undefined) {
    if (body.name !== null && typeof body.name !== 'string') return null;
    const name = body.name?.trim() ?? '';
    if ([...name].length > NAME_MAX) return null;
    changes.name = name === '' ? null : name;
  }
  if (body.icon !== undefined) {
    if (body.icon !== null && !(typeof body.icon === 'string' && UPLOAD_PATH.test(body.icon))) return null;
    changes.icon = body.icon;
  }
  return Object.keys(changes).length > 0 ? changes : null;
}

/** A change of a group the caller belongs to; a conversation of two is refused with `notGroup`. */
const groupChange = (method, pattern, notGroup, handle) => ({
  method,
  pattern,
  handle: async ({ state, req, res, cookies, params }) => {
    const session = signedIn(state, req, cookies, res);
    if (!session) return;
    const body = method === 'DELETE' ? null : await readJson(req);
    const found = ownConversation(state, session, params[0], res, notGroup);
    if (!found) return;
    return handle({ state, res, body, me: session.steamId64, ...found });
  },
});

function forget(state, id) {
  state.conversations.delete(id);
  state.groups.delete(id);
  state.chat.channels.delete(id);
}

const changeSettings = groupChange('PATCH', /^\/api\/dms\/([^/]+)$/, 'not a group', ({ state, res, body, members, group }) => {
  const changes = settingsOf(body);
  if (!changes) return send(res, 400, { error: 'bad-request' });
  Object.assign(group, changes);
  tell(state, members, { t: 'dm:sync', d: {} });
  return send(res, 200, { ok: true });
});

const deleteGroup = groupChange('DELETE', /^\/api\/dms\/([^/]+)$/, 'not a group', ({ state, res, me, id, members, group }) => {
  if (group.createdBy !== me) return send(res, 403, { error: 'forbidden' });
  forget(state, id);
  tell(state, members, { t: 'dm:gone', d: { id } });
  return send(res, 200, { ok: true });
});

const leave = groupChange('POST', /^\/api\/dms\/([^/]+)\/leave$/, 'not a group', ({ state, res, me, id, members, group }) => {
  members.delete(me);
  if (members.size === 0) forget(state, id);
  else if (group.createdBy === me) group.createdBy = members.values().next().value;
  tell(state, members, { t: 'dm:left', d: { id, userId: me, createdBy: group.createdBy } });
  tell(state, [me], { t: 'dm:gone', d: { id } });
  return send(res, 200, { ok: true });
});

const transfer = groupChange('POST', /^\/api\/dms\/([^/]+)\/owner$/, 'not-a-group', ({ state, res, body, me, id, members, group }) => {
  const person = body?.userId;
  if (typeof person !== 'string' || !PERSON.test(person)) return send(res, 400, { error: 'bad-request' });
  if (group.createdBy !== me) return send(res, 403, { error: 'not-owner' });
  if (person === me) return send(res, 409, { error: 'self' });
  if (!members.has(person)) return send(res, 409, { error: 'not-a-member' });
  group.createdBy = person;
  tell(state, members, { t: 'dm:owner', d: { id, createdBy: person } });
  return send(res, 200, { ok: true });
});

export const groupPatterns = [addMember, removeMember, changeSettings, deleteGroup, leave, transfer];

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
