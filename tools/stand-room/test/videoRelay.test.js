import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RtcpPacketConverter, RtpHeader, RtpPacket } from 'werift';
import { inspectH264 } from '../src/h264.js';
import * as lk from '@livekit/protocol';
import { createVideoRelay } from '../src/videoRelay.js';
import { event } from './rtpEvents.js';

const bytes = (...b) => Buffer.from(b);

test('an H.264 payload tells its IDR start and the sizes of its parameter sets', () => {
  const cases = [
    ['empty', bytes(), false, []],
    ['single IDR slice', bytes(0x65, 0x88, 0x80), true, []],
    ['single non-IDR slice', bytes(0x41, 0x9a), false, []],
    ['single SPS', bytes(0x67, 0x42, 0xc0, 0x1f), false, [4]],
    ['STAP-A of SPS, PPS and IDR', bytes(0x78, 0, 3, 0x67, 0x42, 0x1f, 0, 2, 0x68, 0xce, 0, 2, 0x65, 0x88), true, [3]],
    ['STAP-A whose size runs past the end', bytes(0x78, 0, 9, 0x67, 0x42), false, []],
    ['STAP-A with a zero size', bytes(0x78, 0, 0, 0, 2, 0x65, 0x88), false, []],
    ['FU-A start of an IDR', bytes(0x7c, 0x85, 0x88), true, []],
    ['FU-A middle of an IDR', bytes(0x7c, 0x05, 0x88), false, []],
    ['FU-A cut after its indicator', bytes(0x7c), false, []],
  ];
  for (const [name, payload, idr, spsSizes] of cases) assert.deepEqual(inspectH264(payload), { idr, spsSizes }, name);
});

// One H.264 track's relay, with viewers whose senders keep what they send.
function harness({ now = Date.now } = {}) {
  const settings = { faults: { stallForwarding: false } };
  const remote = { ssrc: 0x1234, onReceiveRtp: event() };
  const requests = [];
  const receiver = { sendRtcpPLI: async (ssrc) => requests.push(ssrc) };
  const relay = createVideoRelay({ layers: [{ remote, quality: lk.VideoQuality.HIGH }], receiver, settings, codecOf: () => 'H264', now });
  const viewer = () => {
    const sent = [];
    const out = { enabled: true, quality: lk.VideoQuality.HIGH, sender: { onRtcp: event(), sendRtp: async (rtp) => sent.push(rtp), replaceRTP: () => {} } };
    relay.add(out);
    return { out, sent };
  };
  return { settings, remote, requests, relay, viewer };
}
const packet = (payload, { seq = 1, timestamp = 9000 } = {}) => {
  const header = new RtpHeader({ payloadType: 102, ssrc: 0x1234, sequenceNumber: seq, timestamp, marker: true });
  header.extensions = [{ id: 3, payload: bytes(1, 2, 3) }];
  return new RtpPacket(header, payload);
};

test('packets reach every enabled viewer with their payload, order and timing as sent', () => {
  const { remote, relay, viewer, settings } = harness();
  const a = viewer();
  const b = viewer();
  b.out.enabled = false;
  const payloads = [bytes(0x7c, 0x85, 1, 2, 3), bytes(0x7c, 0x45, 4, 5), bytes(0x41, 6)];
  payloads.forEach((p, i) => remote.onReceiveRtp.fire(packet(p, { seq: 700 + i, timestamp: 9000 + (i === 2 ? 3000 : 0) })));
  assert.deepEqual(a.sent.map((rtp) => [rtp.payload, rtp.header.sequenceNumber, rtp.header.timestamp, rtp.header.extensions]), [
    [payloads[0], 700, 9000, []],
    [payloads[1], 701, 9000, []],
    [payloads[2], 702, 12000, []],
  ]);
  assert.equal(b.sent.length, 0);
  settings.faults.stallForwarding = true;
  remote.onReceiveRtp.fire(packet(bytes(0x65, 7), { seq: 3, timestamp: 15000 }));
  assert.equal(a.sent.length, 3);
  assert.deepEqual(relay.counts, { packets: 4, keyFrames: 2, bytes: 13, spsSize: null, keyFrameRequests: 0 });
});

test('a viewer\'s picture-loss and full-intra requests reach the publisher; other feedback does not', () => {
  const { requests, relay, viewer } = harness();
  const a = viewer();
  const rtcp = (...b) => RtcpPacketConverter.deSerialize(bytes(...b))[0];
  const pli = rtcp(0x81, 206, 0, 2, 0, 0, 0, 1, 0, 0, 0x12, 0x34);
  const fir = rtcp(0x84, 206, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 3, 0, 0, 0);
  const remb = rtcp(0x8f, 206, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0x52, 0x45, 0x4d, 0x42, 1, 0x0a, 0x00, 0x10, 0, 0, 0x12, 0x34);
  for (const p of [pli, fir, remb]) a.out.sender.onRtcp.fire(p);
  assert.deepEqual(requests, [0x1234, 0x1234]);
  assert.equal(relay.counts.keyFrameRequests, 2);
  relay.remove(a.out);
  a.out.sender.onRtcp.fire(pli);
  assert.equal(a.out.sender.onRtcp.size, 0);
  assert.deepEqual(requests, [0x1234, 0x1234]);
});

test('a viewer that joins between key frames is sent none until one comes, and the publisher is asked again until it does', () => {
  const clock = { ms: 0 };
  const { remote, requests, relay, viewer } = harness({ now: () => clock.ms });
  const at = (ms, payload, seq) => {
    clock.ms = ms;
    remote.onReceiveRtp.fire(packet(payload, { seq, timestamp: ms * 90 }));
  };
  at(0, bytes(0x41, 1), 1);
  const late = viewer();
  assert.equal(requests.length, 1, 'asked on joining');
  // The publisher ignores that request: its frames keep coming without a key frame.
  [100, 200, 300, 400].forEach((ms, i) => at(ms, bytes(0x41, 2), 2 + i));
  assert.deepEqual([requests.length, late.sent.length], [1, 0]);
  at(500, bytes(0x41, 3), 6);
  assert.equal(requests.length, 2, 'asked again');
  at(600, bytes(0x65, 4), 7);
  at(1200, bytes(0x41, 5), 8);
  assert.deepEqual(late.sent.map((rtp) => rtp.header.sequenceNumber), [7, 8]);
  assert.deepEqual([requests.length, relay.counts.keyFrameRequests], [2, 2], 'no more asking once the key frame came');
});

test('a closed relay neither forwards nor listens', () => {
  const { remote, relay, viewer } = harness();
  const a = viewer();
  relay.close();
  remote.onReceiveRtp.fire(packet(bytes(0x65, 1)));
  assert.deepEqual([a.sent.length, remote.onReceiveRtp.size, a.out.sender.onRtcp.size], [0, 0, 0]);
});
