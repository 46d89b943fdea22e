import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, callAs, GUILD_CHANNEL, linkedStandWithGuild, roundTrip, signedInSocket, standWithGuild } from './client.js';

describe('frames of a channel reach only those who can see it', () => {
  let stand;
  let cookies;
  let links;
  let direct;
  before(async () => {
    ({ stand, cookies, links, direct } = await linkedStandWithGuild());
  });
  after(() => stand.close());

  /** The frames of type `t` that each of the others got, once every link has caught up. */
  async function othersGot(t) {
    const got = {};
    for (const name of ['boris', 'kira']) {
      await roundTrip(links[name]);
      got[name] = links[name].frames.filter((frame) => frame.t === t).length;
      links[name].frames.length = 0;
    }
    return got;
  }

  const cases = () => [
    ['a server channel', GUILD_CHANNEL, { boris: 1, kira: 0 }],
    ['a direct conversation', direct, { boris: 1, kira: 0 }],
    ['a channel of no server or conversation', 'c-unknown', { boris: 0, kira: 0 }],
  ];

  test('msg:new goes to the channel\'s viewers, and its echo with the nonce to the author', async () => {
    for (const [name, channelId, expected] of cases()) {
      const nonce = `n-${channelId}`;
      links.alice.send({ t: 'msg:send', d: { channelId, content: 'привет', nonce } });
      const echo = await links.alice.next((frame) => frame.t === 'msg:new');
      assert.equal(echo.d.nonce, nonce, name);
      assert.deepEqual(await othersGot('msg:new'), expected, name);
    }
  });

  test('typing goes to the channel\'s other viewers', async () => {
    for (const [name, channelId, expected] of cases()) {
      links.alice.send({ t: 'typing', d: { channelId } });
      await roundTrip(links.alice);
      assert.deepEqual(await othersGot('typing'), expected, name);
      assert.equal(links.alice.frames.filter((frame) => frame.t === 'typing').length, 0, name);
    }
  });

  test('thread frames go to those who see the thread: the parent\'s viewers, or a private thread\'s members', async () => {
    const create = async (kind) => {
      const response = await fetch(`${stand.origin}/api/channels/${GUILD_CHANNEL}/threads`, {
        method: 'POST',
        headers: { cookie: cookies.alice, 'content-type': 'application/json' },
        body: JSON.stringify({ name: `ветка ${kind}`, kind }),
      });
      assert.equal(response.status, 201);
      return (await response.json()).thread;
    };
    const open = await create('public');
    assert.deepEqual(await othersGot('thread:create'), { boris: 1, kira: 0 });
    const closed = await create('private');
    assert.deepEqual(await othersGot('thread:create'), { boris: 0, kira: 0 });
    const remove = (thread) => fetch(`${stand.origin}/api/threads/${thread.id}`, { method: 'DELETE', headers: { cookie: cookies.alice } });
    await remove(open);
    assert.deepEqual(await othersGot('thread:delete'), { boris: 1, kira: 0 });
    await remove(closed);
    assert.deepEqual(await othersGot('thread:delete'), { boris: 0, kira: 0 });
  });
});

describe('reads and reactions of a channel are refused to those who cannot see it', () => {
  let stand;
  let cookies;
  let message;
  before(async () => {
    ({ stand, cookies } = await standWithGuild());
    const link = await signedInSocket(stand.origin, cookies.alice);
    link.send({ t: 'msg:send', d: { channelId: GUILD_CHANNEL, content: 'только для своих', nonce: 'n-own' } });
    message = (await link.next((frame) => frame.t === 'msg:new')).d.message;
    link.end();
  });
  after(() => stand.close());

  const call = (who, method, path, body) => callAs(stand, cookies[who], method, path, body);

  test('history pages, pins and reactions answer 404 to a stranger and 200 to a member', async () => {
    const reads = [
      `/api/channels/${GUILD_CHANNEL}/messages`,
      `/api/channels/${GUILD_CHANNEL}/messages?after=0`,
      `/api/channels/${GUILD_CHANNEL}/messages?around=${message.id}`,
      `/api/channels/${GUILD_CHANNEL}/pins`,
      `/api/channels/${GUILD_CHANNEL}/pin-ids`,
      `/api/messages/${message.id}/reactions`,
      `/api/messages/${message.id}/reactions/${encodeURIComponent('👍')}`,
    ];
    for (const path of reads) {
      assert.equal((await call('kira', 'GET', path)).status, 404, path);
      assert.equal((await call('boris', 'GET', path)).status, 200, path);
    }
    const react = await call('kira', 'POST', `/api/messages/${message.id}/reactions`, { emoji: '👍', on: true });
    assert.equal(react.status, 404);
    assert.equal((await call('kira', 'PUT', `/api/messages/${message.id}/pin`)).status, 404);
  });

  test('only a manager takes away other people\'s reactions; anyone takes away their own', async () => {
    const base = `/api/messages/${message.id}/reactions`;
    const thumbs = encodeURIComponent('👍');
    assert.equal((await call('alice', 'POST', base, { emoji: '👍', on: true })).status, 200);
    assert.equal((await call('boris', 'POST', base, { emoji: '👍', on: true })).status, 200);
    for (const path of [`${base}/${thumbs}/${ALICE.steamId64}`, `${base}/${thumbs}`, base]) {
      assert.equal((await call('boris', 'DELETE', path)).status, 403, path);
    }
    assert.equal((await (await call('boris', 'GET', base)).json()).reactions[0].count, 2);
    assert.equal((await call('boris', 'DELETE', `${base}/${thumbs}/${BORIS.steamId64}`)).status, 200);
    assert.equal((await call('alice', 'DELETE', base)).status, 200);
    assert.deepEqual((await (await call('boris', 'GET', base)).json()).reactions, []);
  });
});
