import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, roundTrip, signIn, signedInSocket, startTestStand } from './client.js';

const CHANNEL = '912000000000000001';

describe('a seeded channel', () => {
  let stand;
  let cookie;
  let ids;
  const get = async (path) => (await fetch(`${stand.origin}${path}`, { headers: { cookie } })).json();
  const call = (method, path, body) => fetch(`${stand.origin}${path}`, { method, headers: { cookie, 'content-type': 'application/json' }, body: body && JSON.stringify(body) });
  before(async () => {
    stand = await startTestStand({ controlToken: 'feed-test' });
    cookie = await signIn(stand.origin, ALICE);
    const seeded = await fetch(`${stand.origin}/__stand/seed-channel`, {
      method: 'POST',
      headers: { 'x-stand-token': 'feed-test', 'content-type': 'application/json' },
      body: JSON.stringify({ channelId: CHANNEL, count: 300, pinned: [10, 20] }),
    });
    ({ ids } = await seeded.json());
  });
  after(() => stand.close());

  test('holds the asked number of ordered messages from several authors, with replies, reactions and files', () => {
    const list = stand.state.chat.channels.get(CHANNEL);
    assert.equal(list.length, 300);
    assert.deepEqual(list.map((message) => message.id), [...ids].sort());
    assert.ok(new Set(list.map((message) => message.authorId)).size >= 4);
    assert.ok(list.some((message) => message.replyTo) && list.some((message) => message.attachments));
    assert.ok(Date.parse(list.at(-1).createdAt) < Date.now());
  });

  test('pages before, after and around a message, each carrying its reactions', async () => {
    const latest = await get(`/api/channels/${CHANNEL}/messages?with=pins`);
    assert.deepEqual(latest.messages.map((message) => message.id), ids.slice(-50));
    assert.deepEqual(latest.pinIds, [ids[10], ids[20]]);
    assert.deepEqual((await get(`/api/channels/${CHANNEL}/messages?before=${ids[250]}`)).map((message) => message.id), ids.slice(200, 250));
    assert.deepEqual((await get(`/api/channels/${CHANNEL}/messages?after=${ids[10]}`)).map((message) => message.id), ids.slice(11, 61));
    const around = await get(`/api/channels/${CHANNEL}/messages?around=${ids[100]}`);
    assert.deepEqual(around.map((message) => message.id), ids.slice(75, 125));
    const reacted = around.find((message) => message.id === ids[102]);
    assert.ok(reacted.reactions[0].count >= 1 && reacted.reactionRevision === '1');
  });

  test('pins list, pin and unpin with a frame to the channel', async () => {
    const ws = await signedInSocket(stand.origin, cookie);
    await roundTrip(ws);
    assert.deepEqual((await get(`/api/channels/${CHANNEL}/pins`)).pins.map((message) => message.id), [ids[20], ids[10]]);
    assert.equal((await call('PUT', `/api/messages/${ids[30]}/pin`)).status, 200);
    assert.deepEqual((await ws.next((frame) => frame.t === 'pins:update')).d, { channelId: CHANNEL, ids: [ids[10], ids[20], ids[30]] });
    assert.equal((await call('DELETE', `/api/messages/${ids[10]}/pin`)).status, 200);
    assert.deepEqual(await get(`/api/channels/${CHANNEL}/pin-ids`), [ids[20], ids[30]]);
    assert.equal((await call('PUT', '/api/messages/nothing/pin')).status, 404);
    ws.end();
  });

  test('a seed with a bad count is refused', async () => {
    for (const count of [-1, 1.5, 20_001, '5']) {
      const answer = await fetch(`${stand.origin}/__stand/seed-channel`, { method: 'POST', headers: { 'x-stand-token': 'feed-test' }, body: JSON.stringify({ channelId: CHANNEL, count }) });
      assert.equal(answer.status, 400);
    }
  });
});
