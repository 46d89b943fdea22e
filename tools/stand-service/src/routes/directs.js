// "POST /api/dms": opening a direct conversation with a person, or creating a group. A direct
// conversation's id follows from the pair, so opening it again answers the same one; a group
// created again under the same operation id is answered as a replay.
import { createHash } from 'node:crypto';
import { readJson, send } from '../http.js';
import { sessionOf } from './auth.js';
import { blocksBetween } from '../blockLists.js';
import { circleOf } from './friends.js';
import { GROUP_MAX } from './groups.js';

const PERSON = /^(?:\d{17}|u[a-z0-9]{16,40})$/;
// The creation time in milliseconds and a random id: "1700000000000." and 32 hex digits.
const OPERATION = /^\d{13}\.[0-9a-f]{32}$/;
const groupsByState = new WeakMap();

function member(state, steamId64) {
  const account = state.accounts.get(steamId64);
  return { steamId64, name: account?.name ?? steamId64, avatar: account?.avatar ?? null, nickname: null };
}

const idOf = (text) => createHash('sha256').update(text).digest('hex').slice(0, 17);

/** Whether `me` may write to `other` directly: no block either way, and `other` takes messages from everyone or from friends only, `me` being one. */
export function mayWriteDirectly(state, me, other) {
  if (blocksBetween(state, me, other)) return false;
  return state.accounts.get(other)?.settings?.dmFrom !== 'friends' || circleOf(state, me).friends.has(other);
}

/** The one id a pair's direct conversation has, however it came to exist. */
export const directConversationId = (a, b) => `dm${idOf([a, b].sort().join(':'))}`;

function openDirect(state, me, other, res) {
  if (typeof other !== 'string' || !PERSON.test(other) || other === me) return send(res, 400, { error: 'bad-request' });
  if (!state.accounts.has(other)) return send(res, 404, { error: 'unknown-user' });
  if (!mayWriteDirectly(state, me, other)) return send(res, 403, { error: 'forbidden' });
  const pair = [me, other].sort();
  const id = directConversationId(me, other);
  state.conversations.set(id, new Set(pair));
  return send(res, 200, { id, type: 'dm', name: null, icon: null, members: pair.map((person) => member(state, person)) });
}

function createGroup(state, me, group, operationId, res) {
  const ids = Array.isArray(group?.memberIds) ? group.memberIds : null;
  if (!ids || typeof operationId !== 'string' || !OPERATION.test(operationId) || !ids.every((id) => typeof id === 'string' && PERSON.test(id))) {
    return send(res, 400, { error: 'bad-request' });
  }
  const members = [...new Set([me, ...ids])];
  if (members.length < 2) return send(res, 400, { error: 'bad-request' });
  if (members.length > GROUP_MAX) return send(res, 409, { error: 'group-full', max: GROUP_MAX });
  const groups = groupsByState.get(state) ?? new Map();
  groupsByState.set(state, groups);
  const key = `${me}:${operationId}`;
  const replayed = groups.has(key);
  if (!replayed) groups.set(key, { id: `g${idOf(key)}`, members });
  const known = groups.get(key);
  state.conversations.set(known.id, new Set(known.members));
  if (!state.groups.has(known.id)) state.groups.set(known.id, { name: null, createdBy: me, capacity: GROUP_MAX });
  return send(res, 200, {
    id: known.id,
    type: 'group',
    name: null,
    icon: null,
    createdBy: me,
    members: known.members.map((id) => member(state, id)),
    operationId,
    replayed,
  });
}

export const directPatterns = [
  {
    method: 'POST',
    pattern: /^\/api\/dms$/,
    handle: async ({ state, req, res, cookies }) => {
      const session = sessionOf(state, req, cookies);
      if (!session || session.revoked) return send(res, 401, { error: 'unauthorized' });
      const body = await readJson(req);
      if (body && typeof body === 'object' && 'group' in body) return createGroup(state, session.steamId64, body.group, body.operationId, res);
      return openDirect(state, session.steamId64, body?.steamId64, res);
    },
  },
];
