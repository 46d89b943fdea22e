import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, roundTrip, signIn, signedInSocket, startTestStand, VOICE_ROOM } from './client.js';

describe('the lived-in account', () => {
  let stand;
  let cookie;
  const get = (path) => fetch(`${stand.origin}${path}`, { headers: { cookie } });
  before(async () => {
    stand = await startTestStand({ livedIn: true });
    stand.state.guilds.set('g-closed', { id: 'g-closed', name: 'Закрытый', members: new Set(['76561198000000005']), doorClosed: true, channels: [] });
    stand.state.guilds.set('g-open', { id: 'g-open', name: 'Открытый', members: new Set(['76561198000000005']), channels: [{ id: 'c-open', type: 'text' }] });
    cookie = await signIn(stand.origin, ALICE);
  });
  after(() => stand.close());

  test('the bootstrap and the lists carry only the caller’s servers and conversations', async () => {
    const boot = await (await get('/api/me/bootstrap')).json();
    assert.deepEqual(boot.guilds.map((guild) => guild.name), ['Северный клуб', 'Кино по пятницам', 'Настолки']);
    assert.equal(boot.dms.length, 3);
    assert.ok(boot.dms.every((dm) => dm.type === 'dm' && dm.members.some((member) => member.steamId64 === ALICE.steamId64)));
    assert.deepEqual((await (await get('/api/guilds')).json()).length, 3);
    const detail = await (await get('/api/guilds/910000000000000001')).json();
    assert.deepEqual(detail.channels.map((channel) => channel.name), ['общий', 'новости', 'фото', 'Гостиная']);
    const thread = await (await get('/api/threads/913000000000000001')).json();
    assert.equal(thread.thread.name, 'Поход в субботу');
  });

  test('the directory lists two servers she is not in, and joining one greets her with its rules and question', async () => {
    const page = await (await get('/api/discovery')).json();
    assert.deepEqual(page.servers.map((server) => server.name).sort(), ['Походы выходного дня', 'Шахматный клуб']);
    const post = (path, body) => fetch(`${stand.origin}${path}`, { method: 'POST', headers: { cookie, 'content-type': 'application/json' }, body: JSON.stringify(body) });
    assert.deepEqual((await (await post('/api/guilds/910000000000000004/join', {})).json()).welcome, { rules: true, onboarding: true });
    const form = await (await get('/api/guilds/910000000000000004/join-form')).json();
    assert.deepEqual(form.rules, ['Уважайте соперника', 'Без подсказок во время партии']);
    assert.equal(form.onboarding[0].prompt, 'Как вы любите играть?');
  });

  test('her lived-in direct conversations are the ones opening them answers, and they can be called', async () => {
    const post = (path, body) => fetch(`${stand.origin}${path}`, { method: 'POST', headers: { cookie, 'content-type': 'application/json' }, body: JSON.stringify(body) });
    const boot = await (await get('/api/me/bootstrap')).json();
    const opened = await (await post('/api/dms', { steamId64: '76561198000000002' })).json();
    assert.ok(boot.dms.some((dm) => dm.id === opened.id), opened.id);
    stand.state.config.voiceRoom = VOICE_ROOM;
    const call = await post(`/api/dms/${opened.id}/call-token`, { regionalVoiceProtocol: 10, legs: true, videoLegs: true, videoLegAudio: true, build: '0.8.52', shell: 'web' });
    assert.equal(call.status, 200);
    delete stand.state.config.voiceRoom;
  });

  test('the first steps of her own server are put away, and a hidden list past its limits is refused', async () => {
    const patch = (body) => fetch(`${stand.origin}/api/me/settings`, { method: 'PATCH', headers: { cookie, 'content-type': 'application/json' }, body: JSON.stringify(body) });
    assert.deepEqual((await (await get('/api/me/settings')).json()).hiddenChecklists, ['910000000000000001']);
    for (const hiddenChecklists of ['910000000000000001', [7], ['x'.repeat(65)], Array.from({ length: 101 }, (_, index) => `g${index}`)]) {
      assert.equal((await patch({ hiddenChecklists })).status, 400, JSON.stringify(hiddenChecklists).slice(0, 40));
    }
    assert.equal((await patch({ hiddenChecklists: ['910000000000000001', 'g2'] })).status, 204);
    assert.deepEqual((await (await get('/api/me/settings')).json()).hiddenChecklists, ['910000000000000001', 'g2']);
  });

  test('the door of a server the caller is not in, and of a closed one', async () => {
    Object.assign(stand.state.guilds.get('g-open'), { joinSettings: { mode: 'invite', discoverable: true }, publicProfile: { private: false } });
    assert.deepEqual(await (await get('/api/guilds/g-open/door')).json(), { guildId: 'g-open', name: 'Открытый', icon: null, members: 1, badge: null, channelId: 'c-open' });
    const closed = await get('/api/guilds/g-closed/door');
    assert.equal(closed.status, 404);
    assert.deepEqual(await closed.json(), { error: 'closed' });
    assert.equal((await fetch(`${stand.origin}/api/guilds/g-open/door`)).status, 401);
    Object.assign(stand.state.guilds.get('g-open'), { joinSettings: undefined, publicProfile: undefined });
  });

  test('notices come with the session and a read mark takes one away', async () => {
    const me = await (await get('/auth/me')).json();
    assert.deepEqual(me.notices.map((notice) => notice.id), ['n-welcome']);
    const read = await fetch(`${stand.origin}/api/notices/n-welcome/read`, { method: 'POST', headers: { cookie } });
    assert.equal(read.status, 204);
    assert.equal((await (await get('/auth/me')).json()).notices, undefined);
    assert.deepEqual(stand.state.noticesRead, [{ id: 'n-welcome', steamId64: ALICE.steamId64 }]);
  });

  test('the gateway greets with the presence of the people it knows', async () => {
    const ws = await signedInSocket(stand.origin, cookie);
    await roundTrip(ws);
    const snapshot = ws.frames.find((frame) => frame.t === 'presence:snapshot');
    const byId = Object.fromEntries(snapshot.d.users.map((user) => [user.userId, user]));
    assert.equal(byId[ALICE.steamId64], undefined);
    assert.deepEqual(byId['76561198000000004'], { userId: '76561198000000004', online: true, idle: true });
    assert.deepEqual(byId['76561198000000005'], { userId: '76561198000000005', online: true, manual: 'dnd' });
    assert.deepEqual(byId['76561198000000006'], { userId: '76561198000000006', online: false });
    ws.end();
  });
});
