import { describe, expect, it } from 'vitest';
import { freshestSource, LatenessWatch } from './deliveryLateness';

/** A source that arrived at `at` ms carrying audio of `audioMs` ms on the 48 kHz RTP clock. */
const source = (at: number, audioMs: number) => ({ timestamp: at, rtpTimestamp: audioMs * 48 });

describe('the delivery lateness watch', () => {
  it('reads the newest source of the last second only', () => {
    expect(freshestSource([source(9000, 0), source(9500, 0), source(8000, 0)], 10_000)).toEqual(source(9500, 0));
    expect(freshestSource([source(8000, 0)], 10_000)).toBeNull();
  });

  it.each([
    ['a steady stream', [0, 0, 0, 0, 0, 0], false],
    ['audio piling up by 60 ms a poll', [0, 60, 120, 180, 240, 300], true],
    ['a spread of 250 ms over only four values', [0, 100, 200, 250], false],
    ['an RTP clock that jumps by more than a minute starts over', [0, 100, 200, 300, 400 + 70_000, 400 + 70_000], false],
  ])('%s: suspect %s', (_name, lateBy, suspect) => {
    const watch = new LatenessWatch();
    let answer = false;
    lateBy.forEach((late, poll) => {
      const at = poll * 2000;
      answer = watch.observe('R1', source(at, at - late));
    });
    expect(answer).toBe(suspect);
  });

  it('measures at most once every 10 s, and only for a suspect', () => {
    const watch = new LatenessWatch();
    expect([0, 2000, 9999, 10_000, 12_000].map((now) => watch.shouldMeasure(true, now))).toEqual([true, false, false, true, false]);
    expect(watch.shouldMeasure(false, 50_000)).toBe(false);
  });
});
