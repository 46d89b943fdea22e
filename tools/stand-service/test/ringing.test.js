import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, KIRA, linkedStandWithGuild, roundTrip } from './client.js';

describe('ringing in a conversation call', () => {
  let stand;
  let links;
  let direct;
  const of = (ws, type) => ws.next((frame) => frame.t === type && frame.d.channelId === direct);
  const settle = () => Promise.all(Object.values(links).map((ws) => roundTrip(ws)));
  const rings = (ws) => ws.frames.filter((frame) => frame.t.startsWith('call:'));
  before(async () => {
    ({ stand, links, direct } = await linkedStandWithGuild());
  });
  after(() => stand.close());

  test('the first one in rings the other member, who declines; the caller hears it', async () => {
    const ring = of(links.boris, 'call:ring');
    const sent = of(links.alice, 'call:ring-sent');
    links.alice.send({ t: 'voice:join', d: { channelId: direct, muted: false, deafened: false } });
    const { d } = await ring;
    assert.deepEqual([d.from.id, d.from.name, typeof d.callId, typeof d.ringAt], [ALICE.steamId64, 'Алиса', 'string', 'number']);
    assert.deepEqual((await sent).d, { channelId: direct, userIds: [BORIS.steamId64], всё: true });
    await settle();
    assert.deepEqual(rings(links.kira), [], 'no one outside the conversation is rung');

    const cancelled = of(links.boris, 'call:ring-cancel');
    const ended = of(links.alice, 'call:ring-ended');
    const declined = of(links.alice, 'call:declined');
    links.boris.send({ t: 'call:decline', d: { channelId: direct } });
    assert.equal((await cancelled).d.ringAt, d.ringAt);
    assert.equal((await ended).d.userId, BORIS.steamId64);
    await declined;
  });

  test('ringing again rings once, then holds; only a member in the call rings a member who is not', async () => {
    const ring = of(links.boris, 'call:ring');
    const sent = of(links.alice, 'call:ring-sent');
    links.alice.send({ t: 'call:ring-again', d: { channelId: direct, userId: BORIS.steamId64 } });
    await ring;
    assert.deepEqual((await sent).d.userIds, [BORIS.steamId64]);
    const held = of(links.alice, 'call:ring-held');
    links.alice.send({ t: 'call:ring-again', d: { channelId: direct, userId: BORIS.steamId64 } });
    assert.ok((await held).d.retryAfterMs > 0);

    await settle();
    for (const ws of Object.values(links)) ws.frames.length = 0;
    links.kira.send({ t: 'call:ring-again', d: { channelId: direct, userId: BORIS.steamId64 } });
    links.alice.send({ t: 'call:ring-again', d: { channelId: direct, userId: KIRA.steamId64 } });
    links.boris.send({ t: 'call:decline', d: { channelId: 'nowhere' } });
    await settle();
    assert.deepEqual([rings(links.alice), rings(links.boris), rings(links.kira)], [[], [], []]);
  });

  test('joining stops the person\'s ring; an emptied call rings no more', async () => {
    const cancelled = of(links.boris, 'call:ring-cancel');
    const ended = of(links.alice, 'call:ring-ended');
    links.boris.send({ t: 'voice:join', d: { channelId: direct, muted: false, deafened: false } });
    await cancelled;
    assert.equal((await ended).d.userId, BORIS.steamId64);
    links.boris.send({ t: 'voice:leave', d: { channelId: direct } });
    links.alice.send({ t: 'voice:leave', d: { channelId: direct } });
    await settle();
    for (const ws of Object.values(links)) ws.frames.length = 0;
    links.boris.send({ t: 'call:decline', d: { channelId: direct } });
    await settle();
    assert.deepEqual(rings(links.alice), []);
  });
});
