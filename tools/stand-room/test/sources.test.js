import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { Room, RoomEvent, dispose } from '@livekit/rtc-node';
import { startRoomProcess } from './roomProcess.js';
import { admin, adminFetch, tokenFor, until } from './admin.js';
import { joinRtcPeer } from './rtcPeer.js';

let room;
let listener;
before(async () => {
  room = await startRoomProcess();
  listener = new Room();
  await listener.connect(room.ws, await tokenFor(room, 'vera', 'hall', { canPublish: false }), { autoSubscribe: true, dynacast: false });
});
after(async () => {
  await listener.disconnect();
  await room.close();
  await dispose();
});

const stateOf = async (identity) => (await admin(room, 'state')).rooms[0].participants.find((p) => p.identity === identity);

test('the token attributes reach the other participants and the admin state', async () => {
  const joined = once(listener, RoomEvent.ParticipantConnected);
  const anna = await joinRtcPeer(room.ws, await tokenFor(room, 'anna', 'hall', { attributes: { legs: '1', vleg: '1' } }), 440);
  try {
    assert.deepEqual((await joined)[0].attributes, { legs: '1', vleg: '1' });
    assert.deepEqual((await stateOf('anna')).attributes, { legs: '1', vleg: '1' });
  } finally {
    await anna.close();
  }
});

test('a track of a source the token does not list is refused, and a narrowed permission unpublishes it', async () => {
  await assert.rejects(async () => {
    const boris = await joinRtcPeer(room.ws, await tokenFor(room, 'boris', 'hall', { canPublishSources: ['camera'] }), 440);
    await boris.close();
  });
  const gleb = await joinRtcPeer(room.ws, await tokenFor(room, 'gleb', 'hall', { canPublishSources: ['microphone', 'camera'] }), 440);
  try {
    // The listener must know the track before it is taken away, or it has nothing to hear go.
    const glebTracks = () => listener.remoteParticipants.get('gleb')?.trackPublications.size;
    await until('the listener sees gleb publish', async () => (await stateOf('gleb'))?.tracks.length === 1 && glebTracks() === 1);
    await admin(room, 'permission', { room: 'hall', identity: 'gleb', canPublishSources: ['camera'] });
    await until('the listener sees gleb unpublish', async () => glebTracks() === 0);
    assert.deepEqual((await stateOf('gleb')).permission.canPublishSources, ['camera']);
  } finally {
    await gleb.close();
  }
});

test('an unknown source name is a bad request', async () => {
  const res = await adminFetch(room, 'token', { method: 'POST', body: JSON.stringify({ identity: 'x', room: 'hall', canPublishSources: ['keyboard'] }) });
  assert.equal(res.status, 400);
});

test('attributes change only with the right to update them, and others hear the change', async () => {
  const changed = once(listener, RoomEvent.ParticipantAttributesChanged);
  const dina = new Room();
  const egor = new Room();
  try {
    await dina.connect(room.ws, await tokenFor(room, 'dina', 'hall', { canPublish: false, canUpdateOwnMetadata: true }), { autoSubscribe: false, dynacast: false });
    await dina.localParticipant.setAttributes({ vleg: '1' });
    const [attributes, participant] = await changed;
    assert.deepEqual([participant.identity, attributes], ['dina', { vleg: '1' }]);
    await egor.connect(room.ws, await tokenFor(room, 'egor', 'hall', { canPublish: false }), { autoSubscribe: false, dynacast: false });
    // The refusal reaches the client before its request settles, whichever way the client takes it.
    await egor.localParticipant.setAttributes({ vleg: '1' }).catch(() => undefined);
    assert.deepEqual((await stateOf('egor')).attributes, {});
  } finally {
    await dina.disconnect();
    await egor.disconnect();
  }
});
