// The ban list: pages that advance by (`at`, id) over every id form, the search, and unbanning
// decided by the right to ban and the rank over whoever banned.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { ALICE, BORIS, callAs, standWithGuild } from './client.js';
import { PERM } from '../web-shared/permissionBits.js';

let stand;
let cookies;
before(async () => {
  ({ stand, cookies } = await standWithGuild());
});
after(() => stand.close());

const control = (path, body) => fetch(`${stand.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' }, body: JSON.stringify(body) });
const call = (who, method, path) => callAs(stand, cookies[who], method, path);
const page = async (who, query = '') => {
  const response = await call(who, 'GET', `/api/guilds/g1/bans${query}`);
  assert.equal(response.status, 200);
  return response.json();
};

beforeEach(async () => {
  const guild = stand.state.guilds.get('g1');
  for (const field of ['roles', 'memberRoles', 'admins']) delete guild[field];
  assert.equal((await control('seed-bans', { guildId: 'g1', count: 120 })).status, 200);
});

test('pages advance by the last ban and hold every id form', async () => {
  const seen = [];
  let cursor = '';
  for (;;) {
    const body = await page('alice', cursor);
    seen.push(...body.bans.map((ban) => ban.userId));
    assert.equal(body.total, 120);
    if (!body.more) break;
    const last = body.bans.at(-1);
    cursor = `?at=${encodeURIComponent(last.at)}&id=${encodeURIComponent(last.userId)}`;
  }
  assert.equal(new Set(seen).size, 120);
  assert.deepEqual(new Set(seen.slice(0, 3).map((id) => id[0])), new Set(['7', 'u', 'b']));
});

test('a search matches the whole id or a part of the name', async () => {
  const [first] = (await page('alice')).bans;
  assert.deepEqual((await page('alice', `?q=${first.userId}`)).bans.map((ban) => ban.userId), [first.userId]);
  assert.equal((await page('alice', `?q=${encodeURIComponent('Забаненный 11')}`)).total, 11);
});

test('only someone with the right to ban reads and lifts bans', async () => {
  assert.equal((await call('boris', 'GET', '/api/guilds/g1/bans')).status, 403);
  const [first] = (await page('alice')).bans;
  assert.equal((await call('boris', 'DELETE', `/api/guilds/g1/bans/${first.userId}`)).status, 403);
  assert.equal((await call('alice', 'DELETE', `/api/guilds/g1/bans/${first.userId}`)).status, 200);
  assert.equal((await page('alice')).total, 119);
  assert.equal((await call('alice', 'DELETE', `/api/guilds/g1/bans/${first.userId}`)).status, 404);
});

test('a ban by the owner is lifted only by someone above the owner', async () => {
  await control('seed-bans', { guildId: 'g1', count: 2, by: ALICE.steamId64 });
  await control('guild-rights', { guildId: 'g1', roles: [{ id: 'r1', guildId: 'g1', name: 'мод', color: null, position: 3, permissions: PERM.BAN_MEMBERS }], memberRoles: { [BORIS.steamId64]: ['r1'] } });
  const [first] = (await page('boris')).bans;
  const refused = await call('boris', 'DELETE', `/api/guilds/g1/bans/${first.userId}`);
  assert.equal(refused.status, 403);
  assert.equal((await refused.json()).error, 'no-rank');
});
