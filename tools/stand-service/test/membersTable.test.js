// The members table of a seeded server of 5,000: pages by cursor over every member once, search,
// who may read it, and role grants refused as the table would never offer them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { callAs, standWithGuild, KIRA } from './client.js';

let stand;
let cookies;
let guildId;
before(async () => {
  ({ stand, cookies } = await standWithGuild());
  const seeded = await fetch(`${stand.origin}/__stand/seed-members-table`, { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' }, body: '{}' });
  ({ guildId } = await seeded.json());
});
after(() => stand.close());

const call = (who, method, path) => callAs(stand, cookies[who], method, path);

test('pages by cursor give every member once, in join order', async () => {
  const seen = new Set();
  let path = `/api/guilds/${guildId}/members-table`;
  let pages = 0;
  for (;;) {
    const response = await call('alice', 'GET', path);
    assert.equal(response.status, 200);
    const body = await response.json();
    for (const row of body.members) seen.add(row.steamId64);
    pages += 1;
    if (!body.ещё) break;
    path = `/api/guilds/${guildId}/members-table?cursor=${encodeURIComponent(body.курсор)}`;
  }
  assert.equal(seen.size, 5_002);
  assert.equal(pages, 51);
});

test('a search narrows by name, and a made-up cursor is refused', async () => {
  const body = await (await call('alice', 'GET', `/api/guilds/${guildId}/members-table?q=${encodeURIComponent('Аня 4990')}`)).json();
  assert.deepEqual(body.members.map((row) => row.name), ['Аня 4990']);
  assert.equal((await call('alice', 'GET', `/api/guilds/${guildId}/members-table?cursor=zz`)).status, 400);
});

test('a member who manages nobody may not read the table', async () => {
  stand.state.guilds.get(guildId).members.add(KIRA.steamId64);
  assert.equal((await call('kira', 'GET', `/api/guilds/${guildId}/members-table`)).status, 403);
});

test('a manager at position 5 may grant roles below 5 only, and none with a right they lack', async () => {
  const member = '76561197000000001';
  const grant = async (role) => (await call('boris', 'PUT', `/api/guilds/${guildId}/members/${member}/roles/${role}`)).status;
  assert.equal(await grant('r-3'), 200);
  assert.equal(await grant('r-top'), 403);
  assert.equal(await grant('r-1'), 403);
  assert.equal(await grant('r-bot'), 403);
});
