// Coming into a server by a link, an application or a manager's adding: a ban closes every road,
// the raid guard keeps out accounts younger than a day, and a link's roles come with the entry.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { ALICE, KIRA, callAs, linkedGuildSuite, standControl } from './client.js';

const suite = linkedGuildSuite();
const call = (who, method, path, body) => callAs(suite.stand, suite.cookies[who], method, path, body);
const guild = () => suite.stand.state.guilds.get('g1');
const kira = () => suite.stand.state.accounts.get(KIRA.steamId64);
const ROLE = (id, position, extra = {}) => ({ id, guildId: 'g1', name: `роль ${id}`, color: null, position, permissions: 0, ...extra });
const codeOf = async (response) => (response.ok ? response.status : (await response.json()).error);
const seedInvite = (code, extra = {}) => suite.stand.state.invites.set(code, { guildId: 'g1', createdBy: ALICE.steamId64, createdAt: new Date().toISOString(), expiresAt: null, maxUses: 0, uses: 0, ...extra });
const byInvite = (code) => call('kira', 'POST', `/api/invites/${code}`);

beforeEach(() => {
  suite.stand.state.invites.clear();
  Object.assign(guild(), { bans: [], raid: null, joinSettings: undefined, roles: [], memberRoles: {} });
  guild().members.delete(KIRA.steamId64);
  delete kira().createdAt;
});

test('a banned person comes back neither by a link, nor by an application, nor by being added; after the ban lifts the link works', async () => {
  seedInvite('Banned01');
  guild().bans = [{ userId: KIRA.steamId64, name: 'Кира', avatar: null, reason: null, createdAt: '2026-06-01T12:00:00.000Z', at: '2026-06-01T12:00:00.000Z', bannedBy: ALICE.steamId64 }];
  assert.equal(await codeOf(await byInvite('Banned01')), 'banned');
  assert.equal(await codeOf(await call('alice', 'POST', '/api/guilds/g1/members', { steamId64: KIRA.steamId64 })), 'banned');
  guild().joinSettings = { mode: 'apply', rules: [], questions: [] };
  assert.equal(await codeOf(await call('kira', 'POST', '/api/guilds/g1/join-requests', { answers: {}, acceptRules: true })), 'join-request-banned');
  assert.deepEqual([guild().members.has(KIRA.steamId64), guild().joinRequests?.length ?? 0, suite.stand.state.invites.get('Banned01').uses], [false, 0, 0]);
  guild().joinSettings = undefined;
  assert.equal((await call('alice', 'DELETE', `/api/guilds/g1/bans/${KIRA.steamId64}`)).status, 200);
  assert.equal(await codeOf(await byInvite('Banned01')), 200);
  assert.equal(guild().members.has(KIRA.steamId64), true);
});

test('while the raid guard is up an account younger than a day stays out, by a link or by adding', async () => {
  seedInvite('Raided01');
  await standControl(suite.stand, 'guild-raid', { guildId: 'g1', until: Date.now() + 3_600_000, reason: 'fresh' });
  const hour = 3_600_000;
  for (const [age, code] of [
    [hour, 'join-too-new'],
    [23 * hour, 'join-too-new'],
    [25 * hour, 200],
    [null, 200],
  ]) {
    if (age === null) delete kira().createdAt;
    else kira().createdAt = new Date(Date.now() - age).toISOString();
    guild().members.delete(KIRA.steamId64);
    assert.equal(await codeOf(await byInvite('Raided01')), code, `age ${age}`);
    guild().members.delete(KIRA.steamId64);
    assert.equal(await codeOf(await call('alice', 'POST', '/api/guilds/g1/members', { steamId64: KIRA.steamId64 })), code, `added at age ${age}`);
  }
  guild().raid = null;
  guild().members.delete(KIRA.steamId64);
  kira().createdAt = new Date(Date.now() - hour).toISOString();
  assert.equal(await codeOf(await byInvite('Raided01')), 200);
});

test('a link gives its roles that still exist and are not a bot own, and every member hears of the newcomer', async () => {
  guild().roles = [ROLE('r-guest', 1), ROLE('r-bot', 2, { managed: true })];
  seedInvite('Roles001', { roleIds: ['r-guest', 'r-bot', 'r-gone'] });
  assert.equal(await codeOf(await byInvite('Roles001')), 200);
  assert.deepEqual((await (await call('kira', 'GET', '/api/guilds/g1')).json()).me.roleIds, ['r-guest']);
  const told = await suite.links.alice.next((frame) => frame.t === 'member:add' && frame.d.member.roleIds !== undefined);
  assert.deepEqual(told.d, { guildId: 'g1', member: { steamId64: KIRA.steamId64, name: 'Кира', role: 'member', roleIds: ['r-guest'] } });
});

test('a manager adds a person once; without the right to manage the server, or for an unknown person, the adding is refused', async () => {
  const add = (who, steamId64) => call(who, 'POST', '/api/guilds/g1/members', { steamId64 });
  const added = await add('alice', KIRA.steamId64);
  assert.deepEqual([added.status, await added.json()], [200, { added: true }]);
  assert.deepEqual(await (await add('alice', KIRA.steamId64)).json(), { added: false });
  guild().members.delete(KIRA.steamId64);
  assert.equal(await codeOf(await add('boris', KIRA.steamId64)), 'missing-permission');
  assert.equal(await codeOf(await add('alice', '76561198000000099')), 'not-found');
  assert.equal((await add('alice', '../x')).status, 400);
  assert.equal(guild().members.has(KIRA.steamId64), false);
});
