// The server settings routes: rights from the shared model, snapshots and fingerprints against
// lost updates, the audit entry of every action, and the frames that reach the other managers.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { ALICE, BORIS, callAs, linkedStandWithGuild, roundTrip } from './client.js';

const BIT = { ADMIN: 2 ** 0, MANAGE_GUILD: 0, MANAGE_ROLES: 0, VIEW_AUDIT_LOG: 0, BAN_MEMBERS: 0 };
let stand;
let cookies;
let links;
let PERM;
before(async () => {
  ({ stand, cookies, links } = await linkedStandWithGuild());
  ({ PERM } = await import('../src/guildRights.js'));
  Object.assign(BIT, PERM);
});
after(() => stand.close());

const call = (who, method, path, body) => callAs(stand, cookies[who], method, path, body);
const guild = () => stand.state.guilds.get('g1');
const rights = (body) => fetch(`${stand.origin}/__stand/guild-rights`, { method: 'POST', headers: { 'content-type': 'application/json', 'x-stand-token': stand.controlToken }, body: JSON.stringify({ guildId: 'g1', silent: true, ...body }) });

beforeEach(async () => {
  Object.assign(guild(), { audit: [], automod: undefined, name: 'Курилка' });
  await rights({
    roles: [
      { id: 'r-mod', guildId: 'g1', name: 'Модератор', color: '#5ac57f', position: 2, permissions: BIT.MANAGE_ROLES + BIT.MANAGE_GUILD + BIT.VIEW_AUDIT_LOG },
      { id: 'r-low', guildId: 'g1', name: 'Новичок', color: null, position: 1, permissions: 0 },
    ],
    memberRoles: { [BORIS.steamId64]: ['r-mod'] },
  });
});

test('a member holding only the audit bit reads the log and gets 403 from every other page route', async () => {
  await rights({ roles: [{ id: 'r-audit', guildId: 'g1', name: 'Читатель', color: null, position: 1, permissions: BIT.VIEW_AUDIT_LOG }], memberRoles: { [BORIS.steamId64]: ['r-audit'] } });
  assert.equal((await call('boris', 'GET', '/api/guilds/g1/audit')).status, 200);
  for (const [method, path, body] of [
    ['GET', '/api/guilds/g1/settings/overview'],
    ['PATCH', '/api/guilds/g1', { overviewEdit: {} }],
    ['GET', '/api/guilds/g1/roles'],
    ['POST', '/api/guilds/g1/roles', { name: 'x', permissions: 0 }],
    ['GET', '/api/guilds/g1/automod'],
    ['PUT', '/api/guilds/g1/automod', { words: '', allow: '', expected: null }],
  ]) {
    assert.equal((await call('boris', method, path, body)).status, 403, `${method} ${path}`);
  }
  assert.equal((await call('kira', 'GET', '/api/guilds/g1/audit')).status, 403);
});

test('an overview edit against an older snapshot is refused, a current one is applied, logged and told', async () => {
  const read = await (await call('alice', 'GET', '/api/guilds/g1/settings/overview')).json();
  assert.equal(read.overview.name, 'Курилка');
  const saved = await call('alice', 'PATCH', '/api/guilds/g1', { overviewEdit: { patch: { name: 'Таверна' }, expected: read.expected } });
  assert.equal(saved.status, 200);
  assert.equal((await saved.json()).overview.name, 'Таверна');
  await links.boris.next((frame) => frame.t === 'guild:update' && frame.d.name === 'Таверна');
  const stale = await call('boris', 'PATCH', '/api/guilds/g1', { overviewEdit: { patch: { boostGoal: 5 }, expected: read.expected } });
  assert.equal(stale.status, 409);
  assert.equal((await stale.json()).error, 'guild-overview-conflict');
  assert.equal(guild().audit[0].action, 'guild:update');
  assert.equal(guild().audit[0].metadata.fieldsLabel, 'название');
});

test('roles are created, edited against their snapshot and ordered within the rank, and every other manager hears of it', async () => {
  const created = await call('boris', 'POST', '/api/guilds/g1/roles', { name: 'Новая роль', color: '#f0a45c', permissions: 0 });
  assert.equal(created.status, 201);
  const role = await created.json();
  await links.alice.next((frame) => frame.t === 'roles:update' && frame.d.roles.some((item) => item.id === role.id));
  const { expected } = await (await call('boris', 'GET', `/api/guilds/g1/roles/${role.id}`)).json();
  const colour = await call('alice', 'PATCH', `/api/guilds/g1/roles/${role.id}`, { color: '#6f9bf0', expected });
  assert.equal(colour.status, 200);
  const conflict = await call('boris', 'PATCH', `/api/guilds/g1/roles/${role.id}`, { permissions: BIT.MANAGE_GUILD, expected });
  assert.equal(conflict.status, 409);
  const body = await conflict.json();
  assert.equal(body.error, 'role-conflict');
  assert.equal(body.current.role.color, '#6f9bf0');
  const more = await call('boris', 'PATCH', `/api/guilds/g1/roles/${role.id}`, { permissions: BIT.BAN_MEMBERS, expected: body.current.expected });
  assert.equal((await more.json()).error, 'grants-more-than-you-have');
  assert.equal((await call('boris', 'PATCH', '/api/guilds/g1/roles/r-mod', { name: 'Я сам', expected: body.current.expected })).status, 403);
  const order = guild().roles.map((item) => item.id);
  assert.equal((await call('boris', 'PUT', '/api/guilds/g1/roles/order', { order: [order[1], order[0], order[2]] })).status, 403);
  assert.equal((await call('boris', 'PUT', '/api/guilds/g1/roles/order', { order: [order[0], order[2], order[1]] })).status, 200);
  assert.equal((await call('boris', 'DELETE', `/api/guilds/g1/roles/${role.id}`)).status, 200);
  assert.equal((await call('boris', 'DELETE', `/api/guilds/g1/roles/${role.id}`)).status, 404);
  assert.deepEqual(guild().audit.map((entry) => entry.action).reverse(), ['role:create', 'role:update', 'role:update', 'role:delete']);
});

test('wearers come 50 a page with a cursor, and a count alone on asking', async () => {
  const ids = Array.from({ length: 60 }, (_, index) => `7656119900000${String(index).padStart(4, '0')}`);
  for (const id of ids) guild().members.add(id);
  await rights({ memberRoles: { ...Object.fromEntries(ids.map((id) => [id, ['r-low']])), [BORIS.steamId64]: ['r-mod'] } });
  assert.deepEqual(await (await call('alice', 'GET', '/api/guilds/g1/roles/r-low/members?countOnly=1')).json(), { total: 60 });
  const first = await (await call('alice', 'GET', '/api/guilds/g1/roles/r-low/members')).json();
  assert.equal(first.members.length, 50);
  const second = await (await call('alice', 'GET', `/api/guilds/g1/roles/r-low/members?afterName=${encodeURIComponent(first.next.name)}&afterId=${first.next.userId}`)).json();
  assert.equal(second.members.length, 10);
  assert.equal(second.next, null);
  for (const id of ids) guild().members.delete(id);
});

test('automod rules are saved against their fingerprint; a stale one gets the current rules', async () => {
  const empty = await (await call('alice', 'GET', '/api/guilds/g1/automod')).json();
  assert.equal(empty.expected, null);
  const saved = await (await call('alice', 'PUT', '/api/guilds/g1/automod', { words: 'кот\nпёс', allow: '', mentionLimit: null, timeoutSecs: 60, expected: null })).json();
  assert.match(saved.expected, /^[0-9a-f]{64}$/);
  assert.deepEqual(saved.words, ['кот', 'пёс']);
  const stale = await call('boris', 'PUT', '/api/guilds/g1/automod', { words: 'ёж', allow: '', mentionLimit: null, timeoutSecs: null, expected: null });
  assert.equal(stale.status, 409);
  assert.deepEqual((await stale.json()).current.words, ['кот', 'пёс']);
  assert.equal(guild().audit[0].action, 'automod:update');
});

test('the log filters by action and actor and pages by the last id; guards write entries without an actor', async () => {
  for (let index = 0; index < 55; index += 1) await call('alice', 'PUT', `/api/guilds/g1/timeouts/${BORIS.steamId64}`, { minutes: 5 });
  await fetch(`${stand.origin}/__stand/guild-guard`, { method: 'POST', headers: { 'content-type': 'application/json', 'x-stand-token': stand.controlToken }, body: JSON.stringify({ guildId: 'g1', action: 'guard:raid' }) });
  const first = await (await call('alice', 'GET', '/api/guilds/g1/audit')).json();
  assert.equal(first.entries.length, 50);
  assert.equal(first.entries[0].action, 'guard:raid');
  assert.equal(first.entries[0].actorName, 'Защита сервера');
  assert.equal(first.next, first.entries.at(-1).id);
  const rest = await (await call('alice', 'GET', `/api/guilds/g1/audit?before=${first.next}`)).json();
  assert.equal(rest.entries.length, 6);
  assert.equal(rest.next, null);
  const timeouts = await (await call('alice', 'GET', `/api/guilds/g1/audit?action=member:timeout&actor=${ALICE.steamId64}`)).json();
  assert.ok(timeouts.entries.every((entry) => entry.action === 'member:timeout' && entry.actorId === ALICE.steamId64));
  await roundTrip(links.alice);
});

test('role hand-outs, channel rules and channel deletions write their entries with the names they touched', async () => {
  const spare = { id: 'c-spare', guildId: 'g1', name: 'флуд', type: 'text', position: 5, topic: null };
  guild().channels.push(spare);
  assert.equal((await call('alice', 'PUT', `/api/guilds/g1/members/${BORIS.steamId64}/roles/r-low`)).status, 200);
  assert.equal((await call('alice', 'DELETE', `/api/guilds/g1/members/${BORIS.steamId64}/roles/r-low`)).status, 200);
  assert.equal((await call('alice', 'PUT', '/api/channels/c-spare/overrides/role/r-low', { allow: 0, deny: BIT.SEND_MESSAGES, expected: null })).status, 200);
  assert.equal((await call('alice', 'DELETE', '/api/channels/c-spare')).status, 204);
  const entries = guild().audit.slice(0, 4).reverse();
  assert.deepEqual(
    entries.map((entry) => [entry.action, entry.actorId, entry.targetName, entry.metadata?.roleName ?? null]),
    [
      ['role:assign', ALICE.steamId64, 'Борис', 'Новичок'],
      ['role:unassign', ALICE.steamId64, 'Борис', 'Новичок'],
      ['channel:overrides-update', ALICE.steamId64, 'флуд', null],
      ['channel:delete', ALICE.steamId64, 'флуд', null],
    ],
  );
});
