import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { RoomEvent, dispose } from '@livekit/rtc-node';
import { startRoomProcess } from './roomProcess.js';
import { admin, tokenFor, until } from './admin.js';
import { joinRtcPeer } from './rtcPeer.js';
import { joinViewer, publishShare } from './sharePeers.js';

let room;
before(async () => {
  room = await startRoomProcess();
});
after(async () => {
  await room.close();
  await dispose();
});

const near = (hz, want) => hz !== null && Math.abs(hz - want) <= 15;
const shareOf = async (roomName) => {
  const state = (await admin(room, 'state')).rooms.find((r) => r.name === roomName);
  return state?.participants.find((p) => p.identity === 'olga~v')?.tracks[0];
};

test('a share leg\'s H.264 reaches a viewer, which decodes frames of the published size', async () => {
  const share = await publishShare(room.ws, await tokenFor(room, 'olga', 'gallery', { shareLeg: true }), { width: 640, height: 360, name: 'screen:r1' });
  let viewer;
  try {
    const first = await until('the first key frame', async () => ((await shareOf('gallery'))?.keyFrames >= 1 ? shareOf('gallery') : null));
    assert.deepEqual([first.kind, first.source, first.name, first.receiving, first.codec], ['video', 'screen_share', 'screen:r1', true, 'H264']);
    assert.ok(first.spsSize > 0 && first.packets > 0 && first.bytes > 0);
    // A viewer that joins later asks for a key frame of its own; the room passes the request on and
    // the publisher makes one.
    viewer = await joinViewer(room.ws, await tokenFor(room, 'petr', 'gallery', { attributes: { vleg: '1' } }));
    await until('decoded frames', () => viewer.seen('olga~v')?.frames >= 5, 20000);
    assert.deepEqual([viewer.seen('olga~v').width, viewer.seen('olga~v').height], [640, 360]);
    const now = await shareOf('gallery');
    assert.ok(now.keyFrameRequests >= 1, 'the viewer\'s request is forwarded');
    assert.ok(now.keyFrames > first.keyFrames, 'the publisher answers it with a key frame');
    const gone = once(viewer.room, RoomEvent.TrackUnpublished);
    await admin(room, 'unpublish', { room: 'gallery', identity: 'olga~v', trackSid: now.sid });
    assert.equal((await gone)[0].sid, now.sid);
  } finally {
    await viewer?.close();
    await share.close();
  }
});

test('a share reaches every viewer, whether or not the viewer or the sharer announces the legs', async () => {
  const sharers = [
    ['a share leg', 'vera', { shareLeg: true }, 'vera~v'],
    ['a plain page', 'yana', {}, 'yana'],
  ];
  for (const [name, identity, grants, shown] of sharers) {
    const hall = `hall-${identity}`;
    const share = await publishShare(room.ws, await tokenFor(room, identity, hall, grants), { width: 320, height: 240, name: 'screen:r2' });
    const viewers = [];
    try {
      viewers.push(await joinViewer(room.ws, await tokenFor(room, `${identity}-legs`, hall, { attributes: { vleg: '1', vlega: '1' } })));
      viewers.push(await joinViewer(room.ws, await tokenFor(room, `${identity}-plain`, hall)));
      await until(`${name}'s frames at both viewers`, () => viewers.every((v) => v.seen(shown)?.frames >= 5), 20000);
      assert.deepEqual(viewers.map((v) => [v.seen(shown).width, v.seen(shown).height]), [[320, 240], [320, 240]], name);
    } finally {
      await Promise.all(viewers.map((v) => v.close()));
      await share.close();
    }
  }
});

test('a page that shows share legs hears the others and gets their data over the connection that carries the share', async () => {
  await admin(room, 'virtual', { room: 'foyer', identity: 'flute', toneHz: 700 });
  const page = await joinRtcPeer(room.ws, await tokenFor(room, 'rita', 'foyer', { attributes: { vleg: '1' } }), 300);
  const sender = await joinRtcPeer(room.ws, await tokenFor(room, 'sven', 'foyer'), 500);
  try {
    await until('the flute and sven to be heard', () => near(page.heardHz('flute'), 700) && near(page.heardHz('sven'), 500));
    const got = once(page.room, RoomEvent.DataReceived);
    await until('the data channels', async () => {
      await sender.room.localParticipant.publishData(new TextEncoder().encode('видно'), { reliable: true, topic: 'shareRx' });
      return Promise.race([got.then(() => true), new Promise((r) => setTimeout(() => r(false), 300))]);
    });
    const [payload, participant, , topic] = await got;
    assert.deepEqual([new TextDecoder().decode(payload), participant.identity, topic], ['видно', 'sven', 'shareRx']);
    // A subscription dropped and taken again plays again.
    const flute = [...page.room.remoteParticipants.get('flute').trackPublications.values()][0];
    const subscriptions = async () => (await admin(room, 'state')).rooms.find((r) => r.name === 'foyer').participants.find((p) => p.identity === 'rita').subscriptions.length;
    flute.setSubscribed(false);
    await until('the flute to be dropped', async () => (await subscriptions()) === 1);
    let again = false;
    page.room.once(RoomEvent.TrackSubscribed, () => (again = true));
    flute.setSubscribed(true);
    await until('the flute to be taken again', () => again);
    await until('the flute to be heard again', () => near(page.heardHz('flute'), 700));
    await admin(room, 'faults', { stallForwarding: true });
    await until('silence', () => page.heardDb('flute') === null || page.heardDb('flute') < -60);
  } finally {
    await admin(room, 'faults', { stallForwarding: false });
    await sender.close();
    await page.close();
  }
});
