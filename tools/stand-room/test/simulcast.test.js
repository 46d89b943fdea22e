import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RtcpPacketConverter, RtpHeader, RtpPacket } from 'werift';
import * as lk from '@livekit/protocol';
import { dynacastUpdate } from '../src/dynacast.js';
import { chooseLayer, qualityOfRid, wantedQuality } from '../src/layers.js';
import { createVideoRelay } from '../src/videoRelay.js';
import { startsVp8KeyFrame } from '../src/vp8.js';
import { event } from './rtpEvents.js';

const { LOW, MEDIUM, HIGH } = lk.VideoQuality;
const bytes = (...b) => Buffer.from(b);

test('a VP8 payload starts a key frame only at the first partition\'s start with the inter bit clear', () => {
  const cases = [
    ['empty', bytes(), false],
    ['plain key frame', bytes(0x10, 0x50), true],
    ['plain inter frame', bytes(0x10, 0x51), false],
    ['key frame, not its first packet', bytes(0x00, 0x50), false],
    ['second partition', bytes(0x11, 0x50), false],
    ['15-bit picture id, tl0 index and layer byte', bytes(0x90, 0xe0, 0x80, 0x05, 0x11, 0x20, 0x50), true],
    ['7-bit picture id, inter frame', bytes(0x90, 0x80, 0x05, 0x51), false],
    ['descriptor cut short', bytes(0x90, 0x80), false],
    ['extension flags only', bytes(0x90), false],
  ];
  for (const [name, payload, key] of cases) assert.equal(startsVp8KeyFrame(payload), key, name);
});

test('a subscriber\'s quality picks the best arriving layer within it; by size, the smallest that covers it', () => {
  const q = { quality: LOW };
  const h = { quality: MEDIUM };
  const f = { quality: HIGH };
  assert.deepEqual([chooseLayer([q, h, f], HIGH), chooseLayer([q, h, f], LOW), chooseLayer([q, h], HIGH), chooseLayer([h, f], LOW), chooseLayer([], HIGH)], [f, q, h, h, null]);
  assert.deepEqual(['q', 'h', 'f', undefined, 'x'].map(qualityOfRid), [LOW, MEDIUM, HIGH, HIGH, HIGH]);
  const described = [
    { quality: LOW, width: 640, height: 360 },
    { quality: HIGH, width: 1920, height: 1080 },
    { quality: MEDIUM, width: 1280, height: 720 },
  ];
  const cases = [
    [{ quality: LOW, width: 0, height: 0 }, LOW],
    [{ quality: HIGH, width: 0, height: 0 }, HIGH],
    [{ quality: 7, width: 0, height: 0 }, HIGH],
    [{ quality: HIGH, width: 600, height: 300 }, LOW],
    [{ quality: LOW, width: 1000, height: 600 }, MEDIUM],
    [{ quality: LOW, width: 4000, height: 3000 }, HIGH],
  ];
  for (const [asked, want] of cases) assert.equal(wantedQuality(described, asked), want, JSON.stringify(asked));
});

test('dynacast tells the publisher the layers up to the best one wanted, and only on a change', () => {
  const track = { sid: 'TR_1', layers: [{ quality: LOW }, { quality: MEDIUM }, { quality: HIGH }], media: { codec: { mimeType: 'video/VP8' } } };
  const enabled = (update) => update.subscribedQualities.map((q) => q.enabled);
  const first = dynacastUpdate(track, [LOW]);
  assert.deepEqual([first.trackSid, enabled(first), first.subscribedCodecs.map((c) => c.codec)], ['TR_1', [true, false, false], ['vp8']]);
  assert.equal(dynacastUpdate(track, [LOW, LOW]), null);
  assert.deepEqual(enabled(dynacastUpdate(track, [LOW, HIGH])), [true, true, true]);
  assert.deepEqual(enabled(dynacastUpdate(track, [])), [false, false, false]);
  assert.deepEqual(enabled(dynacastUpdate({ sid: 'TR_2', layers: [], media: null }, [MEDIUM])), [false]);
});

// Three VP8 layers on a virtual clock; senders keep what they are sent and how they were realigned.
function simulcast() {
  let clock = 0;
  const requests = [];
  const streams = { q: 0x100, h: 0x200, f: 0x300 };
  const layers = Object.keys(streams).map((rid) => ({ remote: { rid, onReceiveRtp: event() }, quality: qualityOfRid(rid) }));
  const relay = createVideoRelay({ layers, receiver: { sendRtcpPLI: async (ssrc) => requests.push(ssrc) }, settings: { faults: { stallForwarding: false } }, codecOf: () => 'VP8', now: () => clock });
  const seq = { q: 0, h: 5000, f: 9000 };
  const send = (rid, { key = false, timestamp }) => {
    seq[rid] += 1;
    const header = new RtpHeader({ payloadType: 96, ssrc: streams[rid], sequenceNumber: seq[rid], timestamp });
    layers.find((l) => l.remote.rid === rid).remote.onReceiveRtp.fire(new RtpPacket(header, bytes(0x10, key ? 0x50 : 0x51, rid.charCodeAt(0))));
  };
  const viewer = (quality) => {
    const sent = [];
    const realigned = [];
    const out = { enabled: true, quality, sender: { onRtcp: event(), sendRtp: async (rtp) => sent.push(String.fromCharCode(rtp.payload[2])), replaceRTP: (h) => realigned.push(h) } };
    relay.add(out);
    return { out, sent, realigned };
  };
  return { relay, requests, send, viewer, seq, tick: (ms) => (clock += ms) };
}

test('a subscriber gets one layer, and a lower quality asked for starts at that layer\'s key frame, numbered on', () => {
  const { relay, requests, send, viewer } = simulcast();
  const a = viewer(HIGH);
  for (const rid of ['f', 'h', 'q']) send(rid, { key: true, timestamp: 1000 });
  for (const rid of ['q', 'h', 'f']) send(rid, { timestamp: 4000 });
  assert.deepEqual(a.sent, ['f', 'f']);
  assert.equal(relay.layerOf(a.out), HIGH);

  relay.want(a.out, LOW);
  assert.deepEqual(requests, [0x100], 'the low layer is asked for a key frame');
  send('q', { timestamp: 7000 });
  send('f', { timestamp: 7000 });
  assert.deepEqual(a.sent, ['f', 'f', 'f'], 'the high layer goes on until the low one can start');
  send('q', { key: true, timestamp: 10000 });
  send('f', { timestamp: 10000 });
  assert.deepEqual(a.sent, ['f', 'f', 'f', 'q']);
  assert.deepEqual(a.realigned, [{ sequenceNumber: 3, timestamp: 7000 }]);
  assert.equal(relay.layerOf(a.out), LOW);
  assert.deepEqual(relay.layers().map((l) => l.packets), [4, 2, 4]);

  // A viewer's picture-loss request asks the layer it is sent.
  const pli = RtcpPacketConverter.deSerialize(bytes(0x81, 206, 0, 2, 0, 0, 0, 1, 0, 0, 0x12, 0x34))[0];
  a.out.sender.onRtcp.fire(pli);
  assert.deepEqual(requests, [0x100, 0x100]);
});

test('a layer the publisher stops sending hands its subscribers to the best one still arriving', () => {
  const { relay, requests, send, viewer, tick } = simulcast();
  const a = viewer(HIGH);
  for (const rid of ['f', 'h', 'q']) send(rid, { key: true, timestamp: 1000 });
  tick(1500);
  send('h', { timestamp: 4000 });
  send('q', { timestamp: 4000 });
  assert.deepEqual(requests, [0x200]);
  send('h', { key: true, timestamp: 7000 });
  assert.deepEqual([a.sent, relay.layerOf(a.out)], [['f', 'h'], MEDIUM]);
});
