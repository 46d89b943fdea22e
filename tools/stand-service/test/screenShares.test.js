import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';
import { ALICE, BORIS, callAs, linkedStandWithGuild, roomClaimsOf, roundTrip, VOICE_ROOM } from './client.js';

const HALL = '913000000000000002';
const CONNECT_AND_SPEAK = 2 ** 10 + 2 ** 17 + 2 ** 18;

describe('screen shares and their viewers', () => {
  let stand;
  let cookies;
  let links;
  const join = async (who) => {
    links[who].send({ t: 'voice:join', d: { channelId: HALL, muted: false, deafened: false } });
    await roundTrip(links[who]);
  };
  const share = async (who, sharing) => {
    links[who].send({ t: 'voice:screen', d: { channelId: HALL, sharing } });
    await roundTrip(links[who]);
  };
  const sharers = () => (stand.state.voiceRooms.get(HALL) ?? []).filter((user) => user.sharing).map((user) => user.id);

  before(async () => {
    ({ stand, cookies, links } = await linkedStandWithGuild());
    stand.state.guilds.get('g1').channels.push({ id: HALL, name: 'Кинозал', type: 'voice' });
  });
  after(() => stand.close());
  afterEach(() => {
    stand.state.voiceRooms.delete(HALL);
    delete stand.state.guilds.get('g1').channelPerms;
  });

  test('a member sitting in the room shares and stops; the roster says so', async () => {
    await join('boris');
    const shown = links.alice.next((frame) => frame.t === 'voice:state' && frame.d.users.some((user) => user.sharing));
    await share('boris', true);
    assert.deepEqual((await shown).d.users.map((user) => [user.id, user.sharing]), [[BORIS.steamId64, true]]);
    await share('boris', false);
    assert.deepEqual(sharers(), []);
  });

  test('a share is refused without the right to stream, and outside the room nothing changes', async () => {
    await share('kira', true);
    assert.equal(stand.state.voiceRooms.get(HALL), undefined);
    stand.state.guilds.get('g1').channelPerms = { [HALL]: CONNECT_AND_SPEAK };
    await join('boris');
    const refused = links.boris.next((frame) => frame.t === 'screen-refused');
    await share('boris', true);
    assert.equal((await refused).d.reason, 'forbidden');
    assert.deepEqual(sharers(), []);
  });

  test('a fourth concurrent sharer is refused', async () => {
    const others = ['1', '2', '3'].map((n) => ({ id: `7656119800000010${n}`, name: n, avatar: null, muted: false, deafened: false, sharing: true }));
    stand.state.voiceRooms.set(HALL, others);
    await join('boris');
    const refused = links.boris.next((frame) => frame.t === 'screen-refused');
    await share('boris', true);
    const frame = await refused;
    assert.equal(frame.d.reason, 'too-many-screens');
    assert.equal(frame.d.users.length, 4);
    assert.equal(sharers().includes(BORIS.steamId64), false);
  });

  test('watching tells the sharer and the room; only a sitting viewer of a live share counts', async () => {
    await join('boris');
    await join('alice');
    await share('boris', true);
    const told = links.boris.next((frame) => frame.t === 'voice:viewer');
    const room = links.alice.next((frame) => frame.t === 'voice:viewers' && frame.d.viewers[BORIS.steamId64]?.length === 1);
    links.alice.send({ t: 'voice:watch', d: { channelId: HALL, sharer: BORIS.steamId64, share: 'TR_x' } });
    assert.deepEqual((await told).d, { channelId: HALL, viewer: ALICE.steamId64, on: true });
    const snapshot = (await room).d;
    assert.deepEqual(snapshot.viewers, { [BORIS.steamId64]: [ALICE.steamId64] });
    assert.equal(snapshot.replace, true);
    // Watching someone who does not share, or from outside the room, changes nothing.
    links.kira.send({ t: 'voice:watch', d: { channelId: HALL, sharer: BORIS.steamId64 } });
    await roundTrip(links.kira);
    links.alice.send({ t: 'voice:watch', d: { channelId: HALL, sharer: 'nobody' } });
    const asked = links.alice.next((frame) => frame.t === 'voice:viewers' && frame.d.revision > snapshot.revision);
    links.alice.send({ t: 'voice:viewers:sync', d: { channelId: HALL } });
    const again = (await asked).d;
    assert.deepEqual(again.viewers, { [BORIS.steamId64]: [ALICE.steamId64] });
    const gone = links.boris.next((frame) => frame.t === 'voice:viewer' && frame.d.on === false);
    links.alice.send({ t: 'voice:watch', d: { channelId: HALL, sharer: null } });
    assert.equal((await gone).d.viewer, ALICE.steamId64);
  });

  test('a sharer who stops takes their viewers along', async () => {
    await join('boris');
    await join('alice');
    await share('boris', true);
    links.alice.send({ t: 'voice:watch', d: { channelId: HALL, sharer: BORIS.steamId64 } });
    await roundTrip(links.alice);
    const emptied = links.alice.next((frame) => frame.t === 'voice:viewers' && Object.keys(frame.d.viewers).length === 0);
    await share('boris', false);
    assert.deepEqual((await emptied).d.viewers, {});
  });

  test('the share leg is for a member sitting in the call who may stream', async () => {
    const leg = (who) => callAs(stand, cookies[who], 'POST', `/api/channels/${HALL}/voice-screen-leg`, {});
    stand.state.config.voiceRoom = VOICE_ROOM;
    assert.equal((await leg('boris')).status, 409);
    await join('boris');
    const answer = await leg('boris');
    assert.equal(answer.status, 200);
    const claims = roomClaimsOf((await answer.json()).token);
    assert.deepEqual([claims.sub, claims.video.room, claims.video.canPublishSources], [`${BORIS.steamId64}~v`, `ch_${HALL}`, ['screen_share', 'screen_share_audio']]);
    stand.state.guilds.get('g1').channelPerms = { [HALL]: CONNECT_AND_SPEAK };
    assert.equal((await leg('boris')).status, 403);
    assert.equal((await callAs(stand, cookies.boris, 'POST', '/api/channels/not-a-room/voice-screen-leg', {})).status, 400);
  });
});
