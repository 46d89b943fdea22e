import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { dispose, EncryptionType } from '@livekit/rtc-node';
import { startRoomProcess } from './roomProcess.js';
import { admin, tokenFor, until } from './admin.js';
import { joinBrowserPeer } from './browserPeer.js';
import { joinRtcPeer } from './rtcPeer.js';

let room;
before(async () => {
  room = await startRoomProcess();
  process.env.SSL_CERT_FILE = room.caFile;
});
after(async () => {
  await room.close();
  await dispose();
});

const near = (hz, want) => hz !== null && Math.abs(hz - want) <= 15;

test('two native peers and a browser page join one room and each hears the others', async () => {
  const a = await joinRtcPeer(room.ws, await tokenFor(room, 'alto', 'hall'), 440);
  const b = await joinRtcPeer(room.wss, await tokenFor(room, 'bass', 'hall'), 1000);
  const c = await joinBrowserPeer(room.ws, await tokenFor(room, 'cantus', 'hall'), 2000);
  try {
    await until('each to hear both others', async () =>
      near(a.heardHz('bass'), 1000) && near(a.heardHz('cantus'), 2000) &&
      near(b.heardHz('alto'), 440) && near(b.heardHz('cantus'), 2000) &&
      near(await c.heardHz('alto'), 440) && near(await c.heardHz('bass'), 1000), 30000);
    const [hall] = (await admin(room, 'state')).rooms;
    const tracks = Object.fromEntries(hall.participants.map((p) => [p.identity, p.tracks[0]]));
    assert.equal(tracks.alto.source, 'microphone');
    assert.ok(near(tracks.alto.dominantHz, 440) && near(tracks.bass.dominantHz, 1000) && near(tracks.cantus.dominantHz, 2000));
    assert.ok(tracks.alto.levelDb > -20);
    await until('all three to be active speakers', async () => (await admin(room, 'state')).rooms[0].activeSpeakers.length === 3);
  } finally {
    await c.close();
    await a.close();
    await b.close();
  }
});

test('virtual participants carry the attributes they are given, and only those', async () => {
  await admin(room, 'virtual', { room: 'wing', identity: 'newer', toneHz: 500, attributes: { legs: '1' } });
  await admin(room, 'virtual', { room: 'wing', identity: 'older', toneHz: 600 });
  const peer = await joinRtcPeer(room.ws, await tokenFor(room, 'listener', 'wing'), 300);
  try {
    await until('both to be heard', () => near(peer.heardHz('newer'), 500) && near(peer.heardHz('older'), 600));
    assert.deepEqual([peer.attributesOf('newer'), peer.attributesOf('older')], [{ legs: '1' }, {}]);
    const wing = (await admin(room, 'state')).rooms.find((r) => r.name === 'wing');
    assert.deepEqual(Object.fromEntries(wing.participants.map((p) => [p.identity, p.attributes])), { newer: { legs: '1' }, older: {}, listener: {} });
  } finally {
    await peer.close();
  }
});

test('a virtual participant\'s tone reaches a peer, and stalled forwarding silences it', async () => {
  await admin(room, 'virtual', { room: 'annex', identity: 'organ', toneHz: 700 });
  const peer = await joinRtcPeer(room.ws, await tokenFor(room, 'tenor', 'annex'), 300);
  try {
    await until('the organ to be heard', () => near(peer.heardHz('organ'), 700));
    await admin(room, 'faults', { stallForwarding: true });
    await until('silence', () => peer.heardDb('organ') === null || peer.heardDb('organ') < -60);
  } finally {
    await admin(room, 'faults', { stallForwarding: false });
    await peer.close();
  }
});

test('a server-muted virtual participant sends silence, to a peer that subscribed before the mute or after it, until unmuted', async () => {
  const { trackSid } = await admin(room, 'virtual', { room: 'choir', identity: 'viola', toneHz: 700 });
  await admin(room, 'mute', { room: 'choir', identity: 'viola', trackSid, muted: true });
  const silent = (peer) => peer.heardDb('viola') === null || peer.heardDb('viola') < -60;
  const late = await joinRtcPeer(room.ws, await tokenFor(room, 'late', 'choir'), 300);
  try {
    // A second of the muted track's sound, taken in after subscribing.
    await until('the late peer to receive the muted track', () => late.heardSamples('viola') > 48000);
    assert.ok(silent(late), `heard at ${late.heardDb('viola')} dB`);
    await admin(room, 'mute', { room: 'choir', identity: 'viola', trackSid, muted: false });
    await until('the tone after the unmute', () => near(late.heardHz('viola'), 700));
    await admin(room, 'mute', { room: 'choir', identity: 'viola', trackSid, muted: true });
    await until('silence after the mute', () => silent(late));
  } finally {
    await late.close();
  }
});

test('two peers with the same key hear each other through the room, which announces their encryption', async () => {
  const e2ee = { keyProviderOptions: { sharedKey: new TextEncoder().encode('the hall\'s shared key') } };
  const a = await joinRtcPeer(room.ws, await tokenFor(room, 'alto', 'vault'), 440, { e2ee });
  const b = await joinRtcPeer(room.ws, await tokenFor(room, 'bass', 'vault'), 1000, { e2ee });
  try {
    await until('each to hear the other', () => near(a.heardHz('bass'), 1000) && near(b.heardHz('alto'), 440), 30000);
    assert.deepEqual([a.encryptionOf('bass'), b.encryptionOf('alto')], [EncryptionType.GCM, EncryptionType.GCM]);
  } finally {
    await a.close();
    await b.close();
  }
});
