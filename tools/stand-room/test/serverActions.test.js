import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { DisconnectReason } from '@livekit/protocol';
import { RoomEvent, dispose } from '@livekit/rtc-node';
import { startRoomProcess } from './roomProcess.js';
import { admin, tokenFor, until } from './admin.js';
import { joinRtcPeer } from './rtcPeer.js';

let room;
let a;
let b;
before(async () => {
  room = await startRoomProcess(['--departure-ms', '500']);
  a = await joinRtcPeer(room.ws, await tokenFor(room, 'anna', 'stage'), 440);
  const joined = once(a.room, RoomEvent.ParticipantConnected);
  b = await joinRtcPeer(room.ws, await tokenFor(room, 'boris', 'stage'), 1000);
  assert.equal((await joined)[0].identity, 'boris');
});
after(async () => {
  await a.close();
  await b.close();
  await room.close();
  await dispose();
});

const trackOf = async (identity) =>
  (await admin(room, 'state')).rooms[0].participants.find((p) => p.identity === identity).tracks[0];

test('data packets reach the other participant, stamped with the sender', async () => {
  const got = once(b.room, RoomEvent.DataReceived);
  await until('the data channels', async () => {
    await a.room.localParticipant.publishData(new TextEncoder().encode('привет'), { reliable: true, topic: 'chat' });
    return Promise.race([got.then(() => true), new Promise((r) => setTimeout(() => r(false), 300))]);
  });
  const [payload, participant, , topic] = await got;
  assert.deepEqual([new TextDecoder().decode(payload), participant.identity, topic], ['привет', 'anna', 'chat']);
});

test('server mute and unpublish arrive at both sides', async () => {
  const { sid } = await trackOf('anna');
  const muted = once(b.room, RoomEvent.TrackMuted);
  await admin(room, 'mute', { room: 'stage', identity: 'anna', trackSid: sid, muted: true });
  const [publication, participant] = await muted;
  assert.deepEqual([publication.sid, participant.identity], [sid, 'anna']);
  assert.equal((await trackOf('anna')).muted, true);

  const gone = once(b.room, RoomEvent.TrackUnpublished);
  await admin(room, 'unpublish', { room: 'stage', identity: 'anna', trackSid: sid });
  assert.equal((await gone)[0].sid, sid);
  assert.equal(await trackOf('anna'), undefined);
});

test('removal with a reason disconnects that participant and tells the other', async () => {
  const disconnected = once(b.room, RoomEvent.Disconnected);
  const left = once(a.room, RoomEvent.ParticipantDisconnected);
  await admin(room, 'remove', { room: 'stage', identity: 'boris', reason: 'ROOM_DELETED' });
  assert.equal((await left)[0].identity, 'boris');
  assert.equal((await disconnected)[0], DisconnectReason.ROOM_DELETED);
});
