import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, signIn, startTestStand } from './client.js';

const CLUB = '910000000000000001';
const MOVIES = '910000000000000002';
const GENERAL = '912000000000000001';
const PHOTO = '912000000000000003';

describe('channel changes', () => {
  let stand;
  let cookie;
  const call = (method, path, body) => fetch(`${stand.origin}${path}`, { method, headers: { cookie, 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
  const control = (path, body) => fetch(`${stand.origin}/__stand/${path}`, { method: 'POST', headers: { 'x-stand-token': 'channels-test', 'content-type': 'application/json' }, body: JSON.stringify(body) });
  before(async () => {
    stand = await startTestStand({ controlToken: 'channels-test' });
    await control('seed', {});
    cookie = await signIn(stand.origin, ALICE);
  });
  after(() => stand.close());
  const club = () => stand.state.guilds.get(CLUB);

  test('creates, renames and moves a channel of a server the caller manages', async () => {
    const created = await call('POST', `/api/guilds/${CLUB}/channels`, { name: '  планы ', type: 'voice', categoryId: null });
    assert.equal(created.status, 201);
    const channel = await created.json();
    assert.deepEqual([channel.name, channel.type, channel.guildId], ['планы', 'voice', CLUB]);
    assert.equal((await call('PATCH', `/api/channels/${channel.id}`, { name: 'идеи' })).status, 200);
    assert.equal(club().channels.find((item) => item.id === channel.id).name, 'идеи');
    assert.equal((await call('PATCH', `/api/channels/${channel.id}`, { userLimit: 12, slowmode: 30 })).status, 200);
    assert.deepEqual([club().channels.find((item) => item.id === channel.id).userLimit, club().channels.find((item) => item.id === channel.id).slowmode], [12, 30]);
    assert.equal((await call('PATCH', `/api/channels/${PHOTO}/move`, { categoryId: club().channels[0].categoryId, position: 0 })).status, 200);
    const order = club().channels.filter((item) => item.categoryId === club().channels[0].categoryId).sort((a, b) => a.position - b.position).map((item) => item.id);
    assert.deepEqual(order.slice(0, 2), [PHOTO, GENERAL]);
  });

  test('refuses bad input and a caller who does not manage the server', async () => {
    for (const body of [{ name: '' }, { name: 'x'.repeat(65) }, { name: 'a', type: 'stage' }, { name: 'a', categoryId: 'нет' }]) {
      assert.equal((await call('POST', `/api/guilds/${CLUB}/channels`, body)).status, 400);
    }
    assert.equal((await call('PATCH', `/api/channels/${GENERAL}/move`, { position: -1 })).status, 400);
    for (const body of [{ slowmode: -1 }, { slowmode: 21_601 }, { userLimit: 31 }, { defaultArchiveMinutes: 30 }, { defaultThreadSlowmode: 1.5 }]) {
      assert.equal((await call('PATCH', `/api/channels/${GENERAL}`, body)).status, 400, JSON.stringify(body));
    }
    assert.equal((await call('POST', `/api/guilds/${MOVIES}/channels`, { name: 'чужой' })).status, 403);
    assert.equal((await call('PATCH', `/api/channels/нет-такого`, { name: 'x' })).status, 404);
  });

  test('marks a folder read and answers with the channels it covered', async () => {
    const answer = await call('POST', '/api/me/read-folder', { guildIds: [CLUB, 'нет-такого'] });
    const body = await answer.json();
    assert.equal(body.ok, true);
    assert.equal(body.channels, club().channels.length);
    assert.deepEqual(body.channelIds, club().channels.map((item) => item.id));
    assert.equal(new Date(body.at).toISOString(), body.at);
    assert.equal((await call('POST', '/api/me/read-folder', { guildIds: [] })).status, 400);
  });

  test('seeds a server with many channels in categories on request', async () => {
    const seeded = await (await control('seed-channels', { guildId: MOVIES, channels: 500, perCategory: 25 })).json();
    assert.deepEqual(seeded, { guildId: MOVIES, channels: 500, categories: 20 });
    assert.equal((await control('seed-channels', { guildId: MOVIES, channels: 501 })).status, 400);
  });

  test('renames, moves and deletes a category only for a manager of its server, keeping its channels', async () => {
    const [first, second] = [...club().categories].sort((a, b) => a.position - b.position);
    const renamed = await call('PATCH', `/api/categories/${second.id}`, { name: '  Игры ' });
    assert.deepEqual([renamed.status, await renamed.json()], [200, { ok: true }]);
    assert.equal(second.name, 'Игры');
    assert.equal((await call('PATCH', `/api/categories/${second.id}`, { name: '   ' })).status, 400);
    assert.equal((await call('PATCH', `/api/categories/${second.id}/move`, { position: 0 })).status, 200);
    assert.deepEqual([second.position, first.position], [0, 1]);
    const kept = club().channels.filter((item) => item.categoryId === second.id).map((item) => item.id);
    assert.equal((await call('DELETE', `/api/categories/${second.id}`)).status, 204);
    assert.equal(club().categories.some((item) => item.id === second.id), false);
    assert.deepEqual(club().channels.filter((item) => kept.includes(item.id)).map((item) => item.categoryId ?? null), kept.map(() => null));
    const foreign = stand.state.guilds.get(MOVIES).categories[0];
    for (const [method, path, body] of [['PATCH', `/api/categories/${foreign.id}`, { name: 'чужой' }], ['PATCH', `/api/categories/${foreign.id}/move`, { position: 1 }], ['DELETE', `/api/categories/${foreign.id}`]]) {
      assert.equal((await call(method, path, body)).status, 403, `${method} ${path}`);
    }
    assert.equal(foreign.name === 'чужой', false);
    assert.equal((await call('DELETE', '/api/categories/нет-такого')).status, 404);
  });

  test('moves a person between voice rooms it last told about, refusing a full room and bad input', async () => {
    const LOUNGE = '912000000000000004';
    const SMALL = '912000000000000009';
    club().channels.push({ id: SMALL, guildId: CLUB, categoryId: null, type: 'voice', name: 'Тесная', position: 9, topic: null, userLimit: 1 });
    const vera = { id: '76561198000000003', name: 'Вера Лунная' };
    const gleb = { id: '76561198000000004', name: 'Глеб' };
    await control('gateway/push', { frame: { t: 'voice:state', d: { channelId: LOUNGE, users: [vera, gleb] } } });
    const move = (from, body) => call('POST', `/api/channels/${from}/voice-move`, body);
    assert.equal((await move(LOUNGE, { steamId64: vera.id, toChannelId: SMALL })).status, 200);
    assert.deepEqual(stand.state.voiceRooms.get(SMALL), [vera]);
    assert.deepEqual(stand.state.voiceRooms.get(LOUNGE), [gleb]);
    const full = await move(LOUNGE, { steamId64: gleb.id, toChannelId: SMALL });
    assert.deepEqual([full.status, (await full.json()).error], [409, 'destination-full']);
    assert.equal((await move(LOUNGE, { steamId64: vera.id, toChannelId: SMALL })).status, 409);
    for (const body of [null, { steamId64: 'x', toChannelId: SMALL }, { steamId64: gleb.id, toChannelId: { id: SMALL } }]) assert.equal((await move(LOUNGE, body)).status, 400);
    assert.equal((await move(LOUNGE, { steamId64: gleb.id, toChannelId: GENERAL })).status, 404);
  });

  test('takes the wish to enter a voice room quietly, and refuses what is not a room', async () => {
    const skip = (body) => call('POST', '/api/soundboard/entrance/skip', body);
    assert.equal((await skip({ channelId: '912000000000000004' })).status, 200);
    assert.equal((await skip({ channelId: GENERAL })).status, 404);
    for (const body of [null, {}, { channelId: 4 }, { channelId: '../x' }]) assert.equal((await skip(body)).status, 400);
  });

  test('a grant asked for ahead is checked like entering, then refused for want of a media room', async () => {
    const prewarm = (channelId, body = {}) => call('POST', `/api/channels/${channelId}/voice-token/prewarm`, body);
    const member = await prewarm('912000000000000004');
    assert.deepEqual([member.status, (await member.json()).error], [503, 'voice-unavailable']);
    stand.state.guilds.set('910000000000000099', { id: '910000000000000099', name: 'Чужой', members: new Set(['76561198000000007']), channels: [{ id: '912000000000000099', type: 'voice', name: 'Зал' }] });
    assert.equal((await prewarm('912000000000000099')).status, 403);
    assert.equal((await prewarm(GENERAL)).status, 404);
    for (const id of ['..%2F..', '%E0%A4%A', 'x'.repeat(40)]) assert.equal((await prewarm(id)).status, 400);
    assert.equal((await fetch(`${stand.origin}/api/channels/912000000000000004/voice-token/prewarm`, { method: 'POST' })).status, 401);
  });
});

