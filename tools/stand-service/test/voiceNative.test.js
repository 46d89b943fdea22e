import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { ALICE, BORIS, callAs, linkedStandWithGuild, roundTrip, roomClaimsOf as claimsOf, VOICE_ROOM as ROOM } from './client.js';

const HALL = '913000000000000002';
// Rights in the room as the service counts them: seeing it (2^10) comes with each.
const CONNECT = 2 ** 10 + 2 ** 17;
const SPEAK = 2 ** 10 + 2 ** 18;
const BODY = { regionalVoiceProtocol: 10, legs: true, videoLegs: true, videoLegAudio: true, build: '0.8.52', shell: 'desktop' };
const NATIVE = { ...BODY, nativeVoice: true, nativeAudioAfterPage: true };

describe('native voice: the audio leg and the way back to the page', () => {
  let stand;
  let cookies;
  let links;
  let direct;
  const post = async (who, path, body = {}) => {
    const res = await callAs(stand, cookies[who], 'POST', path, body);
    const text = await res.text();
    return { status: res.status, body: text ? JSON.parse(text) : null };
  };
  const control = (path, body) =>
    fetch(`${stand.origin}${path}`, { method: 'POST', headers: { 'x-stand-token': stand.controlToken, 'content-type': 'application/json' }, body: JSON.stringify(body) });
  const join = async (who, channelId) => {
    links[who].send({ t: 'voice:join', d: { channelId, muted: false, deafened: false } });
    await roundTrip(links[who]);
  };
  const leave = async (who, channelId) => {
    links[who].send({ t: 'voice:leave', d: { channelId } });
    await roundTrip(links[who]);
  };
  before(async () => {
    ({ stand, cookies, links, direct } = await linkedStandWithGuild());
    stand.state.guilds.get('g1').channels.push({ id: HALL, name: 'Зал', type: 'voice' });
    stand.state.config.voiceRoom = ROOM;
  });
  after(() => stand.close());

  test('a grant for the native engine carries the audio leg of the same person in the same room; others carry none', async () => {
    for (const [path, room] of [
      [`/api/channels/${HALL}/voice-token`, `ch_${HALL}`],
      [`/api/dms/${direct}/call-token`, `dm_${direct}`],
    ]) {
      const { status, body } = await post('boris', path, NATIVE);
      assert.equal(status, 200);
      assert.equal(body.nativeAudioAfterPage, undefined);
      const page = claimsOf(body.token);
      const audio = claimsOf(body.audioToken);
      assert.deepEqual([audio.sub, audio.video.room, audio.video.roomJoin], [`${BORIS.steamId64}~a`, room, true]);
      assert.deepEqual([page.sub, page.video.room], [BORIS.steamId64, room]);
      assert.deepEqual([audio.video.canPublishSources, audio.attributes], [['microphone'], { leg: 'a' }]);
      assert.equal((await post('boris', path, BODY)).body.audioToken, undefined);
    }
  });

  test('without the right to speak the audio leg may only listen', async () => {
    stand.state.guilds.get('g1').channelPerms = { [HALL]: CONNECT };
    try {
      const { body } = await post('boris', `/api/channels/${HALL}/voice-token`, NATIVE);
      assert.deepEqual([claimsOf(body.audioToken).video.canPublish, claimsOf(body.audioToken).video.canPublishSources], [false, []]);
    } finally {
      delete stand.state.guilds.get('g1').channelPerms;
    }
  });

  test('in regional rooms the audio leg is granted after the page leg, for the current session and a granted proof only', async () => {
    const connection = { region: 'msk', generation: randomUUID(), revision: '7' };
    stand.state.config.voiceRegion = connection;
    const path = `/api/channels/${HALL}/voice-token`;
    try {
      const grant = await post('boris', path, NATIVE);
      assert.deepEqual([grant.body.nativeAudioAfterPage, grant.body.audioToken, grant.body.connection], [true, undefined, connection]);
      assert.equal((await post('boris', path, { ...NATIVE, nativeAudioAfterPage: undefined })).body.nativeAudioAfterPage, undefined);
      const pageProof = claimsOf(grant.body.token).attributes['quorin.page_proof'];
      const alicesProof = claimsOf((await post('alice', path, NATIVE)).body.token).attributes['quorin.page_proof'];
      const audioParent = { connection, participantSid: 'PA_boris1' };

      const { status, body } = await post('boris', path, { ...NATIVE, audioParent, pageProof });
      assert.equal(status, 200);
      assert.deepEqual([body.url, body.connection, body.audioParent], [ROOM.url, connection, audioParent]);
      const audio = claimsOf(body.audioToken);
      assert.deepEqual([audio.sub, audio.video.room, audio.video.roomJoin, audio.video.canUpdateOwnMetadata], [`${BORIS.steamId64}~a`, `vr_${connection.generation.replaceAll('-', '')}`, true, false]);
      assert.deepEqual(audio.attributes, { leg: 'a', 'quorin.parent_sid': 'PA_boris1' });

      for (const [asked, expected] of [
        [{ audioParent, pageProof: alicesProof }, 409],
        [{ audioParent: { ...audioParent, connection: { ...connection, revision: '6' } }, pageProof }, 409],
        [{ audioParent: { ...audioParent, connection: { ...connection, generation: randomUUID() } }, pageProof }, 409],
        [{ audioParent: { ...audioParent, participantSid: 'boris1' }, pageProof }, 400],
        [{ audioParent: null, pageProof }, 400],
      ]) {
        assert.equal((await post('boris', path, { ...NATIVE, ...asked })).status, expected, JSON.stringify(asked));
      }
      assert.equal((await post('boris', path, { ...BODY, audioParent, pageProof })).status, 400);
    } finally {
      stand.state.config.voiceRegion = null;
    }
  });

  test('only a member sitting in the call gives native sound back, told whether they may speak', async () => {
    const path = `/api/channels/${HALL}/voice-native-fallback`;
    assert.equal((await post('boris', path)).status, 409);
    await join('boris', HALL);
    try {
      assert.deepEqual(await post('boris', path), { status: 200, body: { canSpeak: true } });
      stand.state.guilds.get('g1').channelPerms = { [HALL]: CONNECT };
      assert.deepEqual(await post('boris', path), { status: 200, body: { canSpeak: false } });
      stand.state.guilds.get('g1').channelPerms = { [HALL]: SPEAK };
      assert.equal((await post('boris', path)).status, 403);
      delete stand.state.guilds.get('g1').channelPerms;
      // Sitting in the room is the person's own: another member outside the call is refused.
      assert.equal((await post('alice', path)).status, 409);
      assert.equal((await post('kira', path)).status, 403);
      assert.equal((await post('boris', '/api/channels/912000000000000077/voice-native-fallback')).status, 404);
      assert.equal((await post('boris', '/api/channels/x%2F1/voice-native-fallback')).status, 400);
      assert.equal((await fetch(`${stand.origin}${path}`, { method: 'POST', body: '{}' })).status, 401);
    } finally {
      delete stand.state.guilds.get('g1').channelPerms;
      await leave('boris', HALL);
    }
  });

  test("a conversation's call gives native sound back to its members in the call only", async () => {
    const path = `/api/dms/${direct}/voice-native-fallback`;
    assert.equal((await post('alice', path)).status, 409);
    await join('alice', direct);
    try {
      assert.deepEqual(await post('alice', path), { status: 200, body: { canSpeak: true } });
      assert.equal((await post('kira', path)).status, 403);
      assert.equal((await post('alice', '/api/dms/dmnothere/voice-native-fallback')).status, 404);
    } finally {
      await leave('alice', direct);
    }
    assert.equal(stand.state.voiceRooms.get(direct).some((user) => user.id === ALICE.steamId64), false);
  });

  test('scripted refusals of the fallback come first, then the service answers again', async () => {
    const path = `/api/channels/${HALL}/voice-native-fallback`;
    const sent = () => stand.state.log.filter((entry) => entry.method === 'POST' && entry.path === path).length;
    await join('boris', HALL);
    const before = sent();
    try {
      assert.equal((await control('/__stand/script', { method: 'POST', path, status: 503, times: 2, body: { error: 'busy' } })).status, 200);
      const statuses = [];
      for (let i = 0; i < 3; i += 1) statuses.push((await post('boris', path)).status);
      assert.deepEqual(statuses, [503, 503, 200]);
      assert.equal(sent() - before, 3);
    } finally {
      await leave('boris', HALL);
    }
  });
});
