// Test mode holds the stand-in's JSON answers to the page's own wire schemas.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answerComplaint } from '../src/answerCheck.js';
import { ALICE, signIn, startTestStand } from './client.js';

const guild = { id: 'g1', name: 'Курилка', icon: null, ownerId: ALICE.steamId64 };

for (const [name, method, path, status, body, expected] of [
  ['a fitting guild list passes', 'GET', '/api/guilds', 200, [guild], null],
  ['every record of a list is checked, named by its place', 'GET', '/api/guilds', 200, [guild, { ...guild, name: '' }], /^GET \/api\/guilds: guildSummarySchema \[1\]: name:/],
  ['a list answer that is no list is refused', 'GET', '/api/guilds', 200, { guilds: 'g1' }, /no list of records/],
  ['a refusal keeps its own shape', 'GET', '/api/guilds', 403, { error: 'forbidden' }, null],
  ['a route the page reads without a named schema is not checked', 'GET', '/api/guilds/g1', 200, { id: 5 }, null],
]) {
  test(name, () => {
    const found = answerComplaint(method, path, status, body);
    if (expected === null) assert.equal(found, null);
    else assert.match(found, expected);
  });
}

test('a misfit answer of its own reaches the page unchanged and fails the stand at close, naming its route', async () => {
  const stand = await startTestStand();
  const cookie = await signIn(stand.origin, ALICE);
  stand.state.guilds.set('g1', { ...guild, name: '', members: new Set([ALICE.steamId64]), channels: [] });
  const answer = await fetch(`${stand.origin}/api/guilds`, { headers: { cookie } });
  assert.deepEqual([answer.status, (await answer.json()).map((entry) => entry.name)], [200, ['']]);
  await assert.rejects(stand.close(), /GET \/api\/guilds: guildSummarySchema \[0\]: name:/);
});

test('a scripted answer is the test own and is not held to the schemas', async () => {
  const stand = await startTestStand();
  const cookie = await signIn(stand.origin, ALICE);
  const control = { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' } };
  await fetch(`${stand.origin}/__stand/script`, { ...control, body: JSON.stringify({ method: 'GET', path: '/api/guilds', status: 200, body: [{ id: 'g1' }] }) });
  assert.deepEqual(await (await fetch(`${stand.origin}/api/guilds`, { headers: { cookie } })).json(), [{ id: 'g1' }]);
  await stand.close();
});
