import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import WebSocket from 'ws';
import * as lk from '@livekit/protocol';
import { startStandRoom } from '../src/server.js';
import { adminFetch, tokenFor } from './admin.js';

let room;
before(async () => {
  room = await startStandRoom();
});
after(() => room.close());

const claimsOf = (token) => JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString());

test('a share leg\'s token is made for the user id it names and lets it publish only its screen', async () => {
  const claims = claimsOf(await tokenFor(room, 'olga', 'gallery', { shareLeg: true, attributes: { vleg: '1' } }));
  assert.deepEqual([claims.sub, claims.video.canPublishSources, claims.attributes], ['olga~v', ['screen_share'], { vleg: '1', leg: 'v' }]);
  const refused = [
    ['another share leg', { identity: 'olga~v', shareLeg: true }],
    ['an audio leg', { identity: 'olga~a', shareLeg: true }],
    ['sources of its own', { identity: 'olga', shareLeg: true, canPublishSources: ['camera'] }],
    ['a flag that is not one', { identity: 'olga', shareLeg: 'yes' }],
  ];
  for (const [name, body] of refused) {
    const res = await adminFetch(room, 'token', { method: 'POST', body: JSON.stringify({ room: 'gallery', ...body }) });
    assert.equal(res.status, 400, name);
  }
});

// Opens a signal link and sends one track request once joined; resolves with the answer or the close code.
function askTrack(token, request) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`${room.ws}/rtc?protocol=16`, { headers: { authorization: `Bearer ${token}` } });
    ws.on('message', (data) => {
      const { message } = lk.SignalResponse.fromBinary(new Uint8Array(data));
      if (message.case === 'join') ws.send(new lk.SignalRequest({ message: { case: 'addTrack', value: new lk.AddTrackRequest({ cid: 'c1', name: 'screen:r1', ...request }) } }).toBinary());
      if (message.case === 'trackPublished') {
        resolve(message.value.track);
        ws.close();
      }
    });
    ws.on('close', (code) => resolve(code));
    ws.on('error', reject);
  });
}

test('video comes from a share leg, only of a screen, or from a page, of its screen or camera', async () => {
  const leg = await tokenFor(room, 'olga', 'gallery', { shareLeg: true });
  const page = await tokenFor(room, 'olga', 'gallery');
  const showing = await tokenFor(room, 'pavel', 'gallery', { attributes: { vleg: '1' } });
  const screen = { type: lk.TrackType.VIDEO, source: lk.TrackSource.SCREEN_SHARE, width: 1280, height: 720 };
  const cases = [
    ['a share leg\'s camera', leg, { ...screen, source: lk.TrackSource.CAMERA }],
    ['a share leg\'s audio', leg, { type: lk.TrackType.AUDIO, source: lk.TrackSource.SCREEN_SHARE_AUDIO }],
  ];
  for (const [name, token, request] of cases) assert.equal(await askTrack(token, request), 1002, name);
  const track = await askTrack(leg, screen);
  assert.deepEqual([track.type, track.source, track.mimeType, track.width, track.height, track.simulcast], [lk.TrackType.VIDEO, lk.TrackSource.SCREEN_SHARE, 'video/H264', 1280, 720, false]);
  // A page that does not announce the legs shares its screen all the same.
  assert.equal((await askTrack(page, screen)).source, lk.TrackSource.SCREEN_SHARE);
  assert.equal((await askTrack(showing, { ...screen, source: lk.TrackSource.CAMERA })).source, lk.TrackSource.CAMERA);
  const layers = [lk.VideoQuality.LOW, lk.VideoQuality.HIGH].map((quality, i) => new lk.VideoLayer({ quality, width: 640 * (i + 1), height: 360 * (i + 1) }));
  const simulcast = { ...screen, layers, simulcastCodecs: [new lk.SimulcastCodec({ codec: 'vp8', cid: 'c1' })] };
  const pageTrack = await askTrack(showing, simulcast);
  assert.deepEqual([pageTrack.mimeType, pageTrack.simulcast, pageTrack.layers.map((l) => [l.quality, l.width])], ['video/VP8', true, [[lk.VideoQuality.LOW, 640], [lk.VideoQuality.HIGH, 1280]]]);
});
