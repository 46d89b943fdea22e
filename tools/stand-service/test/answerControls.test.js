// Test controls over the answers themselves: a write applied whose answer is lost, a request made
// as a second member, and a service clock that runs ahead.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { BORIS, callAs, GUILD_CHANNEL, standWithGuild } from './client.js';

const SECOND = 'c-second';
let stand;
let cookies;
before(async () => {
  ({ stand, cookies } = await standWithGuild());
  stand.state.guilds.get('g1').channels = [
    { id: GUILD_CHANNEL, guildId: 'g1', name: 'общий', type: 'text', position: 0, topic: null, categoryId: null },
    { id: SECOND, guildId: 'g1', name: 'второй', type: 'text', position: 1, topic: null, categoryId: null },
  ];
});
after(() => stand.close());

const control = (path, body) =>
  fetch(`${stand.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' }, body: JSON.stringify(body) });
const position = () => stand.state.guilds.get('g1').channels.find((channel) => channel.id === SECOND).position;
const move = (to) => callAs(stand, cookies.alice, 'PATCH', `/api/channels/${SECOND}/move`, { categoryId: null, position: to });

test('a write applied with its answer lost: a 502, or a closed socket, and the change kept either way', async () => {
  await control('script', { method: 'PATCH', path: `/api/channels/${SECOND}/move`, afterApply: '502' });
  const lost = await move(0);
  assert.deepEqual([lost.status, await lost.json(), position()], [502, { error: 'bad-gateway' }, 0]);
  await control('script', { method: 'PATCH', path: `/api/channels/${SECOND}/move`, afterApply: 'close' });
  await assert.rejects(move(1));
  assert.equal(position(), 1);
  assert.equal((await move(0)).status, 200);
});

test('a test acts as a second member, with that member own rights', async () => {
  const answer = await (await control('act-as', { steamId64: BORIS.steamId64, method: 'PATCH', path: `/api/channels/${SECOND}/move`, body: { categoryId: null, position: 0 } })).json();
  assert.deepEqual(answer, { status: 403, body: { error: 'missing-permission' } });
  const read = await (await control('act-as', { steamId64: BORIS.steamId64, path: '/api/guilds/g1' })).json();
  assert.deepEqual([read.status, read.body.me.owner], [200, false]);
  assert.equal((await control('act-as', { steamId64: BORIS.steamId64, path: '/__stand/reset' })).status, 400);
});

test('answers carry the service clock moved by the offset', async () => {
  await control('config', { clockOffsetMs: 3_600_000 });
  const dated = Date.parse((await callAs(stand, cookies.alice, 'GET', '/auth/me')).headers.get('date'));
  assert.ok(Math.abs(dated - (Date.now() + 3_600_000)) < 60_000);
  await control('config', { clockOffsetMs: 0 });
});
