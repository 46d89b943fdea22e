// How well the room receives what a participant publishes, told to the room every few seconds as a
// media server tells it: by the share of its packets lost since the last time. One who sent nothing
// since (nothing published, or muted) keeps the quality it had, excellent at first.
import * as lk from '@livekit/protocol';

export const QUALITY_TICK_MS = 2000;
const EXCELLENT_LOSS = 0.02;
const GOOD_LOSS = 0.07;

// Packets expected and received on the participant's publisher connection so far.
function counts(p) {
  const streams = (p.publisher?.pc.getTransceivers() ?? []).flatMap((t) => Object.values(t.receiver.remoteStreams ?? {}));
  return {
    expected: streams.reduce((sum, s) => sum + (s.packets_expected ?? 0), 0),
    received: streams.reduce((sum, s) => sum + s.packets_received, 0),
  };
}

export function createQualityGauge() {
  const last = new WeakMap();
  return {
    /** The participant's quality since the last call for them. */
    measure(p) {
      const now = counts(p);
      const before = last.get(p) ?? { expected: 0, received: 0, quality: lk.ConnectionQuality.EXCELLENT };
      const expected = now.expected - before.expected;
      let { quality } = before;
      if (expected > 0) {
        const loss = Math.max(0, expected - (now.received - before.received)) / expected;
        quality = loss < EXCELLENT_LOSS ? lk.ConnectionQuality.EXCELLENT : loss < GOOD_LOSS ? lk.ConnectionQuality.GOOD : lk.ConnectionQuality.POOR;
      }
      last.set(p, { ...now, quality });
      return quality;
    },
  };
}
