import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { ALICE, BORIS, signIn, startTestStand } from './client.js';

const VERA = '76561198000000003';
const GLEB = '76561198000000004';

describe('group members', () => {
  let stand;
  let alice;
  let boris;
  const call = (cookie, method, path, body) => fetch(`${stand.origin}${path}`, { method, headers: { cookie, 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  const control = (path, body) => fetch(`${stand.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': 'groups-test', 'content-type': 'application/json' }, body: JSON.stringify(body) });
  const members = () => [...stand.state.conversations.get('g1')].sort();
  before(async () => {
    stand = await startTestStand({ controlToken: 'groups-test' });
    await control('seed', {});
    alice = await signIn(stand.origin, ALICE);
    boris = await signIn(stand.origin, BORIS);
  });
  after(() => stand.close());
  beforeEach(async () => {
    assert.equal((await control('seed-group', { id: 'g1', name: 'Поход', createdBy: ALICE.steamId64, memberIds: [ALICE.steamId64, BORIS.steamId64, VERA], capacity: 4 })).status, 200);
  });

  test('lists the group with its creator and capacity', async () => {
    const dms = await (await call(alice, 'GET', '/api/dms')).json();
    const group = dms.find((dm) => dm.id === 'g1');
    assert.deepEqual([group.type, group.name, group.createdBy, group.capacity], ['group', 'Поход', ALICE.steamId64, 4]);
  });

  test('adds a person while there is room, then refuses a full group and a second add', async () => {
    const added = await call(boris, 'POST', '/api/dms/g1/members', { steamId64: GLEB });
    assert.equal(added.status, 200);
    assert.equal((await added.json()).name, 'Глеб');
    assert.equal((await call(boris, 'POST', '/api/dms/g1/members', { steamId64: GLEB })).status, 409);
    await control('seed-group', { id: 'g2', createdBy: ALICE.steamId64, memberIds: [ALICE.steamId64, BORIS.steamId64], capacity: 2 });
    const full = await call(alice, 'POST', '/api/dms/g2/members', { steamId64: VERA });
    assert.deepEqual([full.status, (await full.json()).error], [409, 'group-full']);
  });

  test('only the creator removes someone else', async () => {
    assert.equal((await call(boris, 'DELETE', `/api/dms/g1/members/${VERA}`)).status, 403);
    assert.equal((await call(alice, 'DELETE', `/api/dms/g1/members/${ALICE.steamId64}`)).status, 400);
    assert.equal((await call(alice, 'DELETE', `/api/dms/g1/members/${VERA}`)).status, 200);
    assert.deepEqual(members(), [ALICE.steamId64, BORIS.steamId64]);
    assert.equal((await call(alice, 'DELETE', `/api/dms/g1/members/${VERA}`)).status, 404);
  });

  test('refuses hostile input and strangers without touching the group', async () => {
    for (const [method, path, body] of [
      ['POST', '/api/dms/g1/members', { steamId64: '1; drop' }],
      ['POST', '/api/dms/g1/members', { steamId64: ['76561198000000004'] }],
      ['POST', '/api/dms/g1/members', null],
      ['DELETE', '/api/dms/g1/members/..%2F..%2Fetc', undefined],
      ['DELETE', '/api/dms/g1/members/%E0%A4%A', undefined],
    ]) {
      const status = (await call(alice, method, path, body)).status;
      assert.ok(status === 400 || status === 404, `${method} ${path}: ${status}`);
    }
    for (const path of ['/api/dms/dm-nope/members', `/api/dms/${'x'.repeat(200)}/members`]) assert.equal((await call(alice, 'POST', path, { steamId64: GLEB })).status, 404);
    assert.equal((await call('', 'DELETE', `/api/dms/g1/members/${VERA}`)).status, 401);
    assert.deepEqual(members(), [ALICE.steamId64, BORIS.steamId64, VERA].sort());
    for (const body of [{ id: 'g3', createdBy: GLEB, memberIds: [ALICE.steamId64, BORIS.steamId64] }, { id: 'g3', createdBy: ALICE.steamId64, memberIds: [ALICE.steamId64, 'nobody'] }, { id: '../g', createdBy: ALICE.steamId64, memberIds: [ALICE.steamId64, GLEB] }]) {
      assert.equal((await control('seed-group', body)).status, 400);
    }
  });
});
