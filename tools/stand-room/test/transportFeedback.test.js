import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeTransportFeedback } from '../src/transportFeedback.js';

test('transport-wide feedback marks lost packets, takes early ones as large deltas and leaves what does not fit for the next', () => {
  // From 65534 on, across the wrap: arrived, lost, arrived 0.5 ms later, arrived before that, and one 9 s later.
  const arrivals = [1_000_000, null, 1_000_500, 999_000, 10_000_500];
  const { packet, reported } = encodeTransportFeedback({ senderSsrc: 1, mediaSsrc: 2, base: 65534, arrivals, feedbackCount: 7 });
  assert.equal(reported, 4);
  assert.deepEqual([...packet.subarray(0, 4)], [0x8f, 205, 0, packet.length / 4 - 1]);
  assert.deepEqual([packet.readUInt16BE(12), packet.readUInt16BE(14), packet.readUIntBE(16, 3), packet[19]], [65534, 4, 15, 7]);
  // One run of one packet per status (received small, not received, small, large), then the deltas in 250 µs ticks.
  assert.deepEqual([0, 1, 2, 3].map((i) => packet.readUInt16BE(20 + i * 2)), [0x2001, 0x0001, 0x2001, 0x4001]);
  assert.deepEqual([packet[28], packet[29], packet.readInt16BE(30)], [160, 2, -6]);
  assert.equal(packet.length, 32);

  const padded = encodeTransportFeedback({ senderSsrc: 1, mediaSsrc: 2, base: 0, arrivals: [64_000], feedbackCount: 0 }).packet;
  assert.deepEqual([padded.length, padded[0] & 0x20, padded.at(-1)], [24, 0x20, 1]);
});
