import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, callAs, linkedStandWithGuild, roundTrip, roomClaimsOf as claimsOf, VOICE_ROOM as ROOM } from './client.js';

const HALL = '913000000000000001';
const BODY = { regionalVoiceProtocol: 10, legs: true, videoLegs: true, videoLegAudio: true, build: '0.8.52', shell: 'web' };

describe('voice grants and the room frames', () => {
  let stand;
  let cookies;
  let links;
  let direct;
  const grant = async (who, path, body = BODY) => {
    const res = await callAs(stand, cookies[who], 'POST', path, body);
    return { status: res.status, body: res.status === 200 ? await res.json() : null };
  };
  before(async () => {
    ({ stand, cookies, links, direct } = await linkedStandWithGuild());
    stand.state.guilds.get('g1').channels.push({ id: HALL, name: 'Зал', type: 'voice' });
  });
  after(() => stand.close());

  test('without a media room voice is unavailable', async () => {
    assert.equal((await grant('boris', `/api/channels/${HALL}/voice-token`)).status, 503);
  });

  test('a member gets a token of the room with the sources of their rights and the attributes of their page', async () => {
    stand.state.config.voiceRoom = ROOM;
    for (const path of [`/api/channels/${HALL}/voice-token`, `/api/channels/${HALL}/voice-token/prewarm`]) {
      const { status, body } = await grant('boris', path);
      assert.deepEqual([status, body.url, body.guildId, body.canStream, body.canCam, body.dtx], [200, ROOM.url, 'g1', true, true, undefined]);
      const claims = claimsOf(body.token);
      assert.deepEqual([claims.iss, claims.sub, claims.video.room, claims.video.roomJoin], [ROOM.apiKey, BORIS.steamId64, `ch_${HALL}`, true]);
      assert.deepEqual(claims.video.canPublishSources, ['microphone', 'camera', 'screen_share', 'screen_share_audio']);
      assert.deepEqual(claims.attributes, { legs: '1', vleg: '1', vlega: '1' });
    }
    assert.deepEqual(stand.state.voiceGrantBodies.at(-1), { path: `/api/channels/${HALL}/voice-token/prewarm`, body: BODY });
  });

  // Seeing the room (2^10) opens it; connecting (2^17) enters; speaking (2^18) publishes the microphone.
  for (const [bits, expected] of [
    [2 ** 10 + 2 ** 17, { status: 200, sources: [], canPublish: false }],
    [2 ** 10 + 2 ** 17 + 2 ** 18, { status: 200, sources: ['microphone'], canPublish: true }],
    [2 ** 10 + 2 ** 18, { status: 403 }],
    [2 ** 17 + 2 ** 18 + 2 ** 19, { status: 403 }],
  ]) {
    test(`rights ${bits} in the room's entry decide the grant`, async () => {
      stand.state.config.voiceRoom = ROOM;
      stand.state.guilds.get('g1').channelPerms = { [HALL]: bits };
      try {
        const { status, body } = await grant('boris', `/api/channels/${HALL}/voice-token`);
        assert.equal(status, expected.status);
        if (status === 200) assert.deepEqual([claimsOf(body.token).video.canPublishSources, claimsOf(body.token).video.canPublish], [expected.sources, expected.canPublish]);
        // The owner holds every right whatever the entry says.
        assert.equal((await grant('alice', `/api/channels/${HALL}/voice-token`)).status, 200);
      } finally {
        delete stand.state.guilds.get('g1').channelPerms;
      }
    });
  }

  test('a regional grant carries its connection, a room of its generation and a page proof; dtx when asked', async () => {
    const generation = randomUUID();
    Object.assign(stand.state.config, { voiceRoom: ROOM, voiceRegion: { region: 'msk', generation, revision: '7' }, voiceDtx: true });
    try {
      const { body } = await grant('boris', `/api/channels/${HALL}/voice-token`);
      const claims = claimsOf(body.token);
      assert.deepEqual([body.connection, body.dtx], [{ region: 'msk', generation, revision: '7' }, true]);
      assert.deepEqual([claims.video.room, claims.video.canUpdateOwnMetadata], [`vr_${generation.replaceAll('-', '')}`, false]);
      assert.match(claims.attributes['quorin.page_proof'], /^[0-9a-f]{64}$/);
    } finally {
      Object.assign(stand.state.config, { voiceRegion: null, voiceDtx: false });
    }
  });

  test('outsiders and bad requests are refused', async () => {
    stand.state.config.voiceRoom = ROOM;
    assert.equal((await grant('kira', `/api/channels/${HALL}/voice-token`)).status, 403);
    assert.equal((await grant('boris', '/api/channels/912000000000000077/voice-token')).status, 404);
    for (const body of [[1], 'text', 7]) assert.equal((await grant('boris', `/api/channels/${HALL}/voice-token`, body)).status, 400);
    assert.equal((await fetch(`${stand.origin}/api/channels/${HALL}/voice-token`, { method: 'POST', body: '{}' })).status, 401);
  });

  test('a call of a direct conversation is granted to its members only', async () => {
    stand.state.config.voiceRoom = ROOM;
    const { status, body } = await grant('alice', `/api/dms/${direct}/call-token`);
    assert.deepEqual([status, claimsOf(body.token).sub, claimsOf(body.token).video.room], [200, ALICE.steamId64, `dm_${direct}`]);
    assert.equal((await grant('kira', `/api/dms/${direct}/call-token`)).status, 403);
    assert.equal((await grant('kira', '/api/dms/dmnothere/call-token')).status, 404);
  });

  test('client reports are kept; a malformed one is refused', async () => {
    const report = { вид: 'mic-denied', kind: 'mic-denied', engine: 'chromium', platform: 'linux' };
    assert.equal((await callAs(stand, cookies.boris, 'POST', '/api/client-report', report)).status, 204);
    assert.deepEqual(stand.state.clientReports.at(-1), { by: BORIS.steamId64, ...report });
    assert.equal((await callAs(stand, cookies.boris, 'POST', '/api/client-report', { ...report, engine: 'x'.repeat(65) })).status, 400);
  });

  test('joining, muting and leaving reach everyone who sees the room; the entry cue is acknowledged to the joiner', async () => {
    const roster = (ws) => ws.next((frame) => frame.t === 'voice:state' && frame.d.channelId === HALL);
    const cue = randomUUID();
    const seen = roster(links.alice);
    links.boris.send({ t: 'voice:join', d: { channelId: HALL, muted: false, deafened: false, entryCue: cue } });
    assert.deepEqual((await seen).d.users.map((user) => [user.id, user.muted]), [[BORIS.steamId64, false]]);
    assert.deepEqual((await links.boris.next((frame) => frame.t === 'voice:entry-ack')).d, { ch: HALL, r: cue, custom: false });
    const muted = roster(links.alice);
    links.boris.send({ t: 'voice:mic', d: { channelId: HALL, muted: true, deafened: false } });
    assert.equal((await muted).d.users[0].muted, true);
    const left = roster(links.alice);
    links.boris.send({ t: 'voice:leave', d: { channelId: HALL } });
    assert.deepEqual((await left).d.users, []);
  });

  test('a regional join must name the current connection and a granted proof; later frames the same session; a route notice moves it', async () => {
    const generation = randomUUID();
    const connection = { region: 'msk', generation, revision: '7' };
    Object.assign(stand.state.config, { voiceRoom: ROOM, voiceRegion: connection });
    const session = { connection, participantSid: 'PA_boris1' };
    const roster = () => stand.state.voiceRooms.get(HALL)?.map((user) => [user.id, user.muted]) ?? [];
    const route = (body) => fetch(`${stand.origin}/__stand/voice/route`, { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' }, body: JSON.stringify(body) });
    try {
      const proof = claimsOf((await grant('boris', `/api/channels/${HALL}/voice-token`)).body.token).attributes['quorin.page_proof'];
      const aliceProof = claimsOf((await grant('alice', `/api/channels/${HALL}/voice-token`)).body.token).attributes['quorin.page_proof'];
      for (const refused of [
        {},
        { session, pageProof: aliceProof },
        { session: { ...session, connection: { ...connection, generation: randomUUID() } }, pageProof: proof },
      ]) {
        const answer = links.boris.next((frame) => frame.t === 'voice-refused');
        links.boris.send({ t: 'voice:join', d: { channelId: HALL, muted: false, deafened: false, ...refused } });
        assert.deepEqual((await answer).d, { channelId: HALL, reason: 'unconfirmed', ...(refused.session ? { session: refused.session } : {}) });
      }
      assert.deepEqual(roster(), []);
      links.boris.send({ t: 'voice:join', d: { channelId: HALL, muted: false, deafened: false, session, pageProof: proof } });
      await roundTrip(links.boris);
      assert.deepEqual(roster(), [[BORIS.steamId64, false]]);
      links.boris.send({ t: 'voice:mic', d: { channelId: HALL, muted: true, deafened: false, session: { ...session, participantSid: 'PA_other' } } });
      links.boris.send({ t: 'voice:mic', d: { channelId: HALL, muted: true, deafened: false } });
      await roundTrip(links.boris);
      assert.deepEqual(roster(), [[BORIS.steamId64, false]]);
      links.boris.send({ t: 'voice:mic', d: { channelId: HALL, muted: true, deafened: false, session } });
      await roundTrip(links.boris);
      assert.deepEqual(roster(), [[BORIS.steamId64, true]]);

      const next = { region: 'msk', generation: randomUUID(), revision: '8' };
      const pushed = links.boris.next((frame) => frame.t === 'voice:route-notice');
      const { notice } = await (await route({ steamId64: BORIS.steamId64, next })).json();
      assert.deepEqual((await pushed).d, { receipt: notice.receipt, channelId: HALL, previous: session, next });
      assert.deepEqual(stand.state.config.voiceRegion, next);
      links.boris.send({ t: 'voice:route-receipt', d: { receipt: notice.receipt } });
      await roundTrip(links.boris);
      assert.deepEqual(stand.state.voiceRouteReceipts.at(-1), { by: BORIS.steamId64, receipt: notice.receipt });
      for (const body of [{ steamId64: BORIS.steamId64, next: { ...next, revision: '0' } }, { next: null }]) {
        assert.equal((await route(body)).status, 400);
      }
      assert.equal((await route({ steamId64: ALICE.steamId64, next: null })).status, 404);

      links.boris.send({ t: 'voice:leave', d: { channelId: HALL, session } });
      await roundTrip(links.boris);
      assert.deepEqual(roster(), []);
    } finally {
      Object.assign(stand.state.config, { voiceRegion: null });
    }
  });

  test('a join without the right to connect changes nothing; the room is never shown to outsiders', async () => {
    stand.state.guilds.get('g1').channelPerms = { [HALL]: 2 ** 18 };
    try {
      links.boris.send({ t: 'voice:join', d: { channelId: HALL, muted: false, deafened: false } });
      await roundTrip(links.boris);
      assert.deepEqual(stand.state.voiceRooms.get(HALL), []);
    } finally {
      delete stand.state.guilds.get('g1').channelPerms;
    }
    links.alice.send({ t: 'voice:join', d: { channelId: HALL, muted: false, deafened: false } });
    await roundTrip(links.alice);
    await roundTrip(links.kira);
    assert.deepEqual(stand.state.voiceRooms.get(HALL).map((user) => user.id), [ALICE.steamId64]);
    assert.equal(links.kira.frames.some((frame) => frame.t === 'voice:state'), false);
  });
});
