// The account's own looks and its look on a server: each refused without its right, a withdrawn item
// refused unless already worn, the nickname kept apart from the look.
import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import { ALICE, BORIS, callAs, standWithGuild } from './client.js';
import { deskOf } from '../src/adminDesk.js';

const suite = {};
before(async () => Object.assign(suite, await standWithGuild()));
after(() => suite.stand.close());
beforeEach(() => {
  const { stand } = suite;
  for (const id of [ALICE.steamId64, BORIS.steamId64]) {
    const account = stand.state.accounts.get(id);
    for (const field of ['level', 'levelUntil', 'frame', 'nameplate', 'nameStyle']) delete account[field];
  }
  stand.state.accounts.get(ALICE.steamId64).level = 'подписка';
  const guild = stand.state.guilds.get('g1');
  delete guild.looks;
  delete guild.timeouts;
  deskOf(stand.state).shelf = [];
});

const call = async (who, method, path, body) => {
  const response = await callAs(suite.stand, suite.cookies[who], method, path, body);
  return { status: response.status, body: await response.json() };
};

test('a frame is worn only when it exists, the level opens it and it is still on the shelf', async () => {
  assert.deepEqual(await call('boris', 'PUT', '/api/me/frame', { frame: 'эфир' }), { status: 403, body: { error: 'frame-locked' } });
  assert.deepEqual(await call('alice', 'PUT', '/api/me/frame', { frame: 'нет-такой' }), { status: 400, body: { error: 'unknown-frame' } });
  assert.deepEqual(await call('alice', 'PUT', '/api/me/frame', { frame: 'эфир' }), { status: 200, body: { frame: 'эфир' } });
  const me = (await call('alice', 'GET', '/auth/me')).body;
  assert.deepEqual([me.username, me.frame, 'nameStyle' in me], ['alice', 'эфир', false], 'the own record carries the handle and what is worn');
  deskOf(suite.stand.state).shelf = [{ вид: 'frame', вещь: 'эфир' }, { вид: 'frame', вещь: 'спектр' }];
  assert.equal((await call('alice', 'PUT', '/api/me/frame', { frame: 'эфир' })).status, 200, 'what is worn may stay');
  assert.deepEqual(await call('alice', 'PUT', '/api/me/frame', { frame: 'спектр' }), { status: 403, body: { error: 'item-off-shelf' } });
  assert.deepEqual((await call('boris', 'GET', '/api/cosmetics/shelf')).body, { снято: [{ вид: 'frame', вещь: 'эфир' }, { вид: 'frame', вещь: 'спектр' }] });
  assert.deepEqual(await call('alice', 'PUT', '/api/me/frame', { frame: null }), { status: 200, body: { frame: null } });
  assert.equal((await call('alice', 'PUT', '/api/me/nameplate', { nameplate: ['x'] })).status, 400);
});

test('a server look needs the level and each decoration its flag; going back is always allowed', async () => {
  const path = '/api/guilds/g1/members/me/look';
  const boris = await call('boris', 'GET', path);
  assert.equal(boris.status, 200);
  assert.deepEqual(boris.body.can, { look: false, frame: false, nameplate: false, nameStyle: false, decor: false, nickname: true });
  assert.deepEqual(await call('boris', 'PATCH', path, { bio: 'привет' }), { status: 403, body: { error: 'guild-look-locked' } });
  assert.equal((await call('boris', 'PATCH', path, { bio: null })).status, 200);
  const saved = await call('alice', 'PATCH', path, { bio: '<img src=x onerror=alert(1)>', frame: '' });
  assert.equal(saved.status, 200);
  assert.equal(saved.body.look.bio, '<img src=x onerror=alert(1)>');
  assert.equal(saved.body.look.frame, '');
  assert.equal(saved.body.look.pronouns, null);
  suite.stand.state.guilds.get('g1').timeouts = { [ALICE.steamId64]: new Date(Date.now() + 60_000).toISOString() };
  assert.deepEqual(await call('alice', 'PATCH', path, { bio: 'ещё' }), { status: 403, body: { error: 'timed-out' } });
  const back = await call('alice', 'PATCH', path, { bio: null, frame: null });
  assert.deepEqual(back.body.look, Object.fromEntries(Object.keys(back.body.look).map((field) => [field, null])));
  assert.deepEqual(await call('kira', 'GET', path), { status: 404, body: { error: 'not-a-member' } });
  assert.equal((await call('alice', 'PATCH', path, { name: 'x' })).status, 400);
});

const PNG = Buffer.from('89504e470d0a1a0a0000000d49484452000000070000000300000000', 'hex');
const upload = async (who, purpose = 'лицо') => {
  const data = new FormData();
  data.append('file', new Blob([PNG], { type: 'image/png' }), 'лицо.png');
  const query = purpose ? `?для=${encodeURIComponent(purpose)}` : '';
  const answer = await fetch(`${suite.stand.origin}/api/upload${query}`, { method: 'POST', headers: { cookie: suite.cookies[who] }, body: data });
  return (await answer.json()).url;
};

test('a server avatar and banner are only pictures the member uploaded', async () => {
  const path = '/api/guilds/g1/members/me/look';
  const [face, banner, borisOwn, message] = [await upload('alice'), await upload('alice', 'витрина'), await upload('boris'), await upload('alice', null)];
  for (const body of [{ avatar: borisOwn }, { banner: `/uploads/${'0'.repeat(32)}.webp` }, { avatar: 'https://elsewhere.example/face.webp' }, { banner: message }]) {
    assert.deepEqual(await call('alice', 'PATCH', path, body), { status: 400, body: { error: 'bad-request' } }, JSON.stringify(body));
  }
  const saved = await call('alice', 'PATCH', path, { avatar: face, banner });
  assert.equal(saved.status, 200);
  assert.deepEqual([saved.body.look.avatar, saved.body.look.banner], [face, banner]);
});

test('the profile change takes exactly its record: a cleaned name of 1 to 32, an own uploaded picture or none', async () => {
  const [own, borisOwn] = [await upload('alice'), await upload('boris')];
  const refused = [
    { displayName: '' },
    { displayName: '   ' },
    { displayName: 'я'.repeat(33) },
    { displayName: 7 },
    { avatar: 'https://elsewhere.example/face.png' },
    { avatar: `/uploads/${'0'.repeat(32)}.webp` },
    { avatar: borisOwn },
    { displayName: 'Алиса', isAdmin: true },
    [],
  ];
  const before = { ...suite.stand.state.accounts.get(ALICE.steamId64) };
  for (const body of refused) assert.deepEqual(await call('alice', 'PATCH', '/api/me/profile', body), { status: 400, body: { error: 'bad-request' } }, JSON.stringify(body));
  const after = suite.stand.state.accounts.get(ALICE.steamId64);
  assert.deepEqual([after.name, after.avatar, after.isAdmin], [before.name, before.avatar, before.isAdmin]);
  const saved = await call('alice', 'PATCH', '/api/me/profile', { displayName: '  Алиса  Н. ', avatar: own });
  assert.deepEqual([saved.status, saved.body.name, saved.body.avatar], [200, 'Алиса Н.', own]);
  assert.equal((await call('alice', 'PATCH', '/api/me/profile', { avatar: null })).body.avatar, null);
});

test('shared cards come in batches of one to four within a budget of forty reads a minute', async () => {
  const page = await call('boris', 'POST', '/api/users/profile-previews', { ids: [ALICE.steamId64, '76561198999999999'] });
  assert.equal(page.status, 200);
  assert.deepEqual(page.body.cards.map((card) => card.state), ['full', 'unavailable']);
  assert.equal(page.body.cards[0].user.steamId64, ALICE.steamId64);
  assert.equal((await call('boris', 'POST', '/api/users/profile-previews', { ids: [] })).status, 400);
  for (let read = 2; read < 40; read += 1) await call('boris', 'POST', '/api/users/profile-previews', { ids: [ALICE.steamId64] });
  const refused = await call('boris', 'POST', '/api/users/profile-previews', { ids: [ALICE.steamId64] });
  assert.equal(refused.status, 429);
  assert.ok(refused.body.retryAfterMs > 0 && refused.body.retryAfterMs <= 60_000);
});
