// People's cards as a viewer may see them, and private notes: the public part for a stranger, the
// full card on a shared server with the person's look there, and notes kept per viewer.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ALICE, BORIS, callAs, standWithGuild } from './client.js';

let stand;
let cookies;
before(async () => {
  ({ stand, cookies } = await standWithGuild());
  const boris = stand.state.accounts.get(BORIS.steamId64);
  Object.assign(boris, { bio: 'Про себя', createdAt: '2020-01-01T00:00:00.000Z', settings: { ...boris.settings, profileVisibility: 'everyone' } });
  stand.state.guilds.get('g1').looks = { [BORIS.steamId64]: { avatar: '' } };
});
after(() => stand.close());

const profile = async (who, id, query = '') => (await callAs(stand, cookies[who], 'GET', `/api/users/${id}/profile${query}`)).json();

test('a viewer on a shared server sees the full card and the look worn there', async () => {
  const card = await profile('alice', BORIS.steamId64, '?guildId=g1');
  assert.equal(card.limited, false);
  assert.equal(card.bio, 'Про себя');
  assert.equal(card.tenure, true);
  assert.deepEqual(card.guildIds, ['g1']);
  assert.deepEqual(card.guildLook, { avatar: '' });
  assert.equal((await profile('alice', BORIS.steamId64)).guildLook, undefined);
});

test('a stranger sees the public part only, with the reason', async () => {
  const card = await profile('kira', BORIS.steamId64);
  assert.deepEqual([card.limited, card.limitedWhy, card.bio, card.tenure, card.guildIds], [true, 'no-shared-guild', undefined, undefined, undefined]);
  assert.equal(card.name, 'Борис');
  assert.equal((await callAs(stand, cookies.kira, 'GET', '/api/users/76561198999999999/profile')).status, 404);
});

test('a note is the viewer’s own, kept until cleared, and bad notes are refused', async () => {
  const put = (who, note) => callAs(stand, cookies[who], 'PUT', `/api/users/${BORIS.steamId64}/note`, { note });
  assert.deepEqual(await (await put('alice', 'знает код')).json(), { note: 'знает код' });
  assert.equal((await profile('alice', BORIS.steamId64)).note, 'знает код');
  assert.equal((await profile('kira', BORIS.steamId64)).note, null);
  for (const bad of ['x'.repeat(257), '   ', 5]) assert.equal((await put('alice', bad)).status, 400);
  assert.equal((await put('alice', null)).status, 200);
  assert.equal((await profile('alice', BORIS.steamId64)).note, null);
  assert.equal((await callAs(stand, undefined, 'GET', `/api/users/${ALICE.steamId64}/profile`)).status, 401);
});
