import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS as BORIS_LOGIN, signIn, startTestStand } from './client.js';

const BORIS = '76561198000000002';
const VERA = '76561198000000003';

describe('starting conversations', () => {
  let stand;
  let alice;
  const call = (method, path, body) => fetch(`${stand.origin}${path}`, { method, headers: { cookie: alice, 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  before(async () => {
    stand = await startTestStand({ controlToken: 'talk-test' });
    await fetch(`${stand.origin}/__stand/seed`, { method: 'POST', headers: { 'x-stand-token': 'talk-test' } });
    alice = await signIn(stand.origin, ALICE);
  });
  after(() => stand.close());

  test('candidates are people the caller shares something with, never the caller', async () => {
    const { candidates } = await (await call('GET', '/api/dms/candidates')).json();
    assert.ok(candidates.length > 0);
    assert.ok(candidates.every((one) => one.steamId64 !== ALICE.steamId64 && typeof one.name === 'string' && Array.isArray(one.guilds)));
    assert.equal(new Set(candidates.map((one) => one.steamId64)).size, candidates.length);
  });

  test('a search needs three letters and finds by name', async () => {
    assert.equal((await call('GET', '/api/dms/search?q=%D0%B1%D0%BE')).status, 400);
    const { candidates } = await (await call('GET', `/api/dms/search?q=${encodeURIComponent('бор')}`)).json();
    assert.deepEqual(candidates.map((one) => one.steamId64), [BORIS]);
  });

  test('a group created again under the same operation id is answered as a replay of the one group', async () => {
    const operationId = `${Date.now()}.${'ab'.repeat(16)}`;
    const body = { group: { memberIds: [BORIS, VERA] }, operationId };
    const first = await (await call('POST', '/api/dms', body)).json();
    const again = await (await call('POST', '/api/dms', body)).json();
    assert.deepEqual([first.replayed, again.replayed, again.id], [false, true, first.id]);
    assert.equal((await call('POST', '/api/dms', { ...body, operationId: 'not-a-time.ab' })).status, 400);
  });
});

describe('a group link', () => {
  let stand;
  let alice;
  let boris;
  const call = (cookie, method, path) => fetch(`${stand.origin}${path}`, { method, headers: { cookie } });
  before(async () => {
    stand = await startTestStand({ controlToken: 'link-test' });
    const control = (path, body) => fetch(`${stand.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': 'link-test', 'content-type': 'application/json' }, body: JSON.stringify(body) });
    await control('seed', {});
    await control('seed-group', { id: 'g1', name: 'Поход', createdBy: BORIS, memberIds: [ALICE.steamId64, BORIS, VERA] });
    alice = await signIn(stand.origin, ALICE);
    boris = await signIn(stand.origin, BORIS_LOGIN);
  });
  after(() => stand.close());

  test('is read as none, made once, opens the group and is revoked by its maker or the owner only', async () => {
    assert.deepEqual(await (await call(alice, 'GET', '/api/dms/g1/invite')).json(), { code: null, expiresAt: null });
    const made = await (await call(alice, 'POST', '/api/dms/g1/invite')).json();
    assert.match(made.code, /^[ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789]{10}$/);
    assert.match(made.expiresAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.deepEqual(await (await call(boris, 'POST', '/api/dms/g1/invite')).json(), made);
    assert.equal((await call(alice, 'GET', `/api/dm-invites/${made.code}`)).status, 200);
    assert.deepEqual(await (await call(boris, 'DELETE', '/api/dms/g1/invite')).json(), { ok: true, было: true });
    assert.deepEqual(await (await call(boris, 'DELETE', '/api/dms/g1/invite')).json(), { ok: true, было: false });
    assert.equal((await call(alice, 'GET', `/api/dm-invites/${made.code}`)).status, 404);
  });
});

describe('the invite check', () => {
  let stand;
  before(async () => {
    stand = await startTestStand({ controlToken: 'check-test' });
    await fetch(`${stand.origin}/__stand/seed`, { method: 'POST', headers: { 'x-stand-token': 'check-test' } });
  });
  after(() => stand.close());

  test('names the people who cannot be invited and refuses someone outside the server', async () => {
    const alice = await signIn(stand.origin, ALICE);
    const guild = [...stand.state.guilds.values()].find((one) => one.members.has(ALICE.steamId64));
    const check = (cookie, ids) => fetch(`${stand.origin}/api/guilds/${guild.id}/invite-check`, { method: 'POST', headers: { cookie, 'content-type': 'application/json' }, body: JSON.stringify({ ids }) });
    const answer = await check(alice, [BORIS, '76561198999999999']);
    assert.deepEqual([answer.status, (await answer.json()).нельзя], [200, ['76561198999999999']]);
    assert.equal((await check(alice, 'all')).status, 400);
  });
});
