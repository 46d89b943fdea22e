// Blocks and ignores kept per account, and the rights a block takes away: the friendship, a new
// request, a direct conversation and the card's message button, each refused as the service does.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ALICE, BORIS, KIRA, callAs, standWithGuild } from './client.js';

let stand;
let cookies;
before(async () => {
  ({ stand, cookies } = await standWithGuild());
});
after(() => stand.close());

const call = (who, method, path, body) => callAs(stand, cookies[who], method, path, body);
const befriend = async (from, to, id) => {
  await call(from, 'POST', '/api/friends/request', { steamId64: to.steamId64 });
  await call(id, 'POST', '/api/friends/respond', { requester: (from === 'alice' ? ALICE : KIRA).steamId64, accept: true });
};

test('a block ends the friendship both ways and refuses a request, a conversation and the message button', async () => {
  await befriend('alice', BORIS, 'boris');
  assert.deepEqual((await (await call('boris', 'GET', '/api/friends')).json()).friends.map((person) => person.steamId64), [ALICE.steamId64]);
  assert.equal((await call('alice', 'POST', `/api/users/${BORIS.steamId64}/block`)).status, 200);
  assert.deepEqual((await (await call('alice', 'GET', '/api/me/blocks')).json()).map((person) => person.steamId64), [BORIS.steamId64]);
  assert.deepEqual((await (await call('boris', 'GET', '/api/friends')).json()).friends, []);
  assert.deepEqual((await (await call('boris', 'GET', '/api/me/blocks')).json()), []);

  const refused = async (who, method, path, body) => [(await call(who, method, path, body)).status, (await (await call(who, method, path, body)).json()).error];
  assert.deepEqual(await refused('alice', 'POST', '/api/friends/request', { steamId64: BORIS.steamId64 }), [403, 'i-blocked']);
  assert.deepEqual(await refused('boris', 'POST', '/api/friends/request', { steamId64: ALICE.steamId64 }), [403, 'forbidden']);
  assert.deepEqual(await refused('boris', 'POST', '/api/dms', { steamId64: ALICE.steamId64 }), [403, 'forbidden']);
  assert.equal((await (await call('boris', 'GET', `/api/users/${ALICE.steamId64}/profile`)).json()).canDm, false);

  assert.equal((await call('alice', 'DELETE', `/api/users/${BORIS.steamId64}/block`)).status, 200);
  assert.equal((await call('boris', 'POST', '/api/dms', { steamId64: ALICE.steamId64 })).status, 200);
  assert.equal((await (await call('boris', 'GET', `/api/users/${ALICE.steamId64}/profile`)).json()).canDm, true);
});

test('a block drops a pending request, so it cannot be accepted afterwards', async () => {
  await call('kira', 'POST', '/api/friends/request', { steamId64: ALICE.steamId64 });
  await call('alice', 'POST', `/api/users/${KIRA.steamId64}/block`);
  assert.equal((await call('alice', 'POST', '/api/friends/respond', { requester: KIRA.steamId64, accept: true })).status, 404);
  await call('alice', 'DELETE', `/api/users/${KIRA.steamId64}/block`);
});

test('a person who takes messages from friends only refuses a conversation with anyone else', async () => {
  const kira = stand.state.accounts.get(KIRA.steamId64);
  kira.settings = { ...kira.settings, dmFrom: 'friends' };
  assert.equal((await call('alice', 'POST', '/api/dms', { steamId64: KIRA.steamId64 })).status, 403);
  assert.equal((await (await call('alice', 'GET', `/api/users/${KIRA.steamId64}/profile`)).json()).canDm, false);
  await befriend('alice', KIRA, 'kira');
  assert.equal((await call('alice', 'POST', '/api/dms', { steamId64: KIRA.steamId64 })).status, 200);
  delete kira.settings.dmFrom;
});

test('ignores are the ignorer’s own list, and bad targets are refused', async () => {
  assert.equal((await call('alice', 'POST', `/api/users/${KIRA.steamId64}/ignore`)).status, 200);
  assert.deepEqual((await (await call('alice', 'GET', '/api/me/ignores')).json()).map((person) => person.steamId64), [KIRA.steamId64]);
  assert.equal((await call('alice', 'DELETE', `/api/users/${KIRA.steamId64}/ignore`)).status, 200);
  assert.deepEqual(await (await call('alice', 'GET', '/api/me/ignores')).json(), []);
  for (const [kind, target, status] of [
    ['block', ALICE.steamId64, 400],
    ['block', '76561198999999999', 404],
    ['ignore', ALICE.steamId64, 400],
    ['ignore', 'u-nobody', 404],
  ]) {
    assert.equal((await call('alice', 'POST', `/api/users/${target}/${kind}`)).status, status, `${kind} ${target}`);
  }
  assert.equal((await call('alice', 'POST', '/api/dms', { steamId64: '76561198999999999' })).status, 404);
});
