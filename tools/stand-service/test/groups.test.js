import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { ALICE, BORIS, signIn, signedInSocket, startTestStand } from './client.js';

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

  test('settings, leaving, transfer and deletion ask for membership, a group and its creator', async () => {
    await control('seed-group', { id: 'g2', createdBy: ALICE.steamId64, memberIds: [ALICE.steamId64, VERA] });
    stand.state.conversations.set('dm-two', new Set([ALICE.steamId64, BORIS.steamId64]));
    const cookie = { alice, boris };
    // [what, who, method, path, body, verdict]
    const rows = [
      ['rename by a member', 'boris', 'PATCH', '/api/dms/g1', { name: 'Сплав' }, 200],
      ['new icon by a member', 'boris', 'PATCH', '/api/dms/g1', { icon: `/uploads/${'a'.repeat(32)}.webp` }, 200],
      ['rename of a group one is not in', 'boris', 'PATCH', '/api/dms/g2', { name: 'Чужая' }, 'not-found'],
      ['rename of a conversation of two', 'alice', 'PATCH', '/api/dms/dm-two', { name: 'Вдвоём' }, 'not a group'],
      ['a name of 101 characters', 'alice', 'PATCH', '/api/dms/g1', { name: 'я'.repeat(101) }, 'bad-request'],
      ['an icon from elsewhere', 'alice', 'PATCH', '/api/dms/g1', { icon: 'https://example.test/a.png' }, 'bad-request'],
      ['a change of nothing', 'alice', 'PATCH', '/api/dms/g1', { topic: 'x' }, 'bad-request'],
      ['deletion by a member', 'boris', 'DELETE', '/api/dms/g1', undefined, 'forbidden'],
      ['deletion of a conversation of two', 'alice', 'DELETE', '/api/dms/dm-two', undefined, 'not a group'],
      ['leaving a conversation of two', 'alice', 'POST', '/api/dms/dm-two/leave', {}, 'not a group'],
      ['leaving a group one is not in', 'boris', 'POST', '/api/dms/g2/leave', {}, 'not-found'],
      ['transfer by a member', 'boris', 'POST', '/api/dms/g1/owner', { userId: VERA }, 'not-owner'],
      ['transfer to oneself', 'alice', 'POST', '/api/dms/g1/owner', { userId: ALICE.steamId64 }, 'self'],
      ['transfer to someone outside', 'alice', 'POST', '/api/dms/g1/owner', { userId: GLEB }, 'not-a-member'],
      ['transfer to an unreadable id', 'alice', 'POST', '/api/dms/g1/owner', { userId: '../x' }, 'bad-request'],
      ['transfer of a conversation of two', 'alice', 'POST', '/api/dms/dm-two/owner', { userId: BORIS.steamId64 }, 'not-a-group'],
      ['transfer by the creator', 'alice', 'POST', '/api/dms/g1/owner', { userId: BORIS.steamId64 }, 200],
      ['leaving by a member', 'alice', 'POST', '/api/dms/g1/leave', {}, 200],
      ['deletion by the new creator', 'boris', 'DELETE', '/api/dms/g1', undefined, 200],
    ];
    const got = {};
    for (const [what, who, method, path, body] of rows) {
      const response = await call(cookie[who], method, path, body);
      got[what] = response.ok ? response.status : (await response.json()).error;
    }
    assert.deepEqual(got, Object.fromEntries(rows.map(([what, , , , , verdict]) => [what, verdict])));
    assert.deepEqual([...stand.state.conversations.get('dm-two')].sort(), [ALICE.steamId64, BORIS.steamId64]);
    stand.state.conversations.delete('dm-two');
  });

  test('a change is stored where the list reads it and told to the group', async () => {
    const [aliceLink, borisLink] = [await signedInSocket(stand.origin, alice), await signedInSocket(stand.origin, boris)];
    const listed = async (cookie) => (await (await call(cookie, 'GET', '/api/dms')).json()).find((dm) => dm.id === 'g1');
    const icon = `/uploads/${'b'.repeat(32)}.webp`;
    assert.equal((await call(boris, 'PATCH', '/api/dms/g1', { name: '  Сплав  ', icon })).status, 200);
    await aliceLink.next((frame) => frame.t === 'dm:sync');
    assert.deepEqual([(await listed(alice)).name, (await listed(alice)).icon], ['Сплав', icon]);

    // The creator leaves: the group passes to the member who came next.
    assert.equal((await call(alice, 'POST', '/api/dms/g1/leave', {})).status, 200);
    assert.deepEqual((await borisLink.next((frame) => frame.t === 'dm:left')).d, { id: 'g1', userId: ALICE.steamId64, createdBy: BORIS.steamId64 });
    assert.deepEqual((await aliceLink.next((frame) => frame.t === 'dm:gone')).d, { id: 'g1' });
    assert.equal(await listed(alice), undefined);
    assert.equal((await listed(boris)).createdBy, BORIS.steamId64);

    assert.equal((await call(boris, 'POST', '/api/dms/g1/owner', { userId: VERA })).status, 200);
    assert.deepEqual((await borisLink.next((frame) => frame.t === 'dm:owner')).d, { id: 'g1', createdBy: VERA });
    assert.equal((await call(boris, 'DELETE', '/api/dms/g1')).status, 403);

    // The last one out takes the group with them.
    await control('seed-group', { id: 'g2', createdBy: ALICE.steamId64, memberIds: [ALICE.steamId64, BORIS.steamId64] });
    await call(alice, 'POST', '/api/dms/g2/leave', {});
    await call(boris, 'POST', '/api/dms/g2/leave', {});
    assert.equal(stand.state.conversations.has('g2') || stand.state.groups.has('g2'), false);

    await control('seed-group', { id: 'g2', createdBy: ALICE.steamId64, memberIds: [ALICE.steamId64, BORIS.steamId64] });
    assert.equal((await call(alice, 'DELETE', '/api/dms/g2')).status, 200);
    assert.deepEqual((await borisLink.next((frame) => frame.t === 'dm:gone' && frame.d.id === 'g2')).d, { id: 'g2' });
    assert.equal(stand.state.conversations.has('g2'), false);
    aliceLink.end();
    borisLink.end();
  });
});
