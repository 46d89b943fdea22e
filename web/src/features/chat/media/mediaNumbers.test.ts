import { afterEach, describe, expect, it, vi } from 'vitest';
import { bitRate, frameRate, smallBitRate, videoFigures, videoSide, watchFrameRate } from './mediaNumbers';

afterEach(() => vi.useRealTimers());

describe('video figures', () => {
  it.each([
    [videoSide, 1080, 1080],
    [videoSide, 16385, undefined],
    [videoSide, 0, undefined],
    [frameRate, 240, 240],
    [frameRate, 241, undefined],
    [frameRate, Number.NaN, undefined],
    [bitRate, 1e9, 1e9],
    [bitRate, 1e9 + 1, undefined],
    [smallBitRate, 0, 0],
    [smallBitRate, 1e6 + 1, undefined],
    [videoSide, '720', undefined],
  ])('%o of %o reads %o', (check, value, expected) => {
    expect(check(value)).toBe(expected);
  });

  it.each([
    [1080, 29.97, '1080p · 30 к/с'],
    [720, 0, '720p'],
    [720, 0.2, '720p · 1 к/с'],
    [undefined, 60, '60 к/с'],
    [99999, 999, ''],
  ])('height %o and rate %o read %o', (height, rate, text) => {
    expect(videoFigures(height, rate)).toBe(text);
  });

  it('counts presented frames at most every 500 ms and falls silent after 2 s without a frame', () => {
    vi.useFakeTimers();
    let clock = 0;
    let pending: ((now: number, meta: { presentedFrames: number }) => void) | null = null;
    const video = { requestVideoFrameCallback: (callback: typeof pending) => ((pending = callback), 1), cancelVideoFrameCallback: vi.fn() } as unknown as HTMLVideoElement;
    const reports: (number | undefined)[] = [];
    const stop = watchFrameRate(video, (fps) => reports.push(fps), () => clock);
    for (let frame = 0; frame <= 30; frame += 1) {
      clock = frame * 40;
      pending!(clock, { presentedFrames: frame });
    }
    expect(reports.every((fps) => fps === 25)).toBe(true);
    expect(reports).toHaveLength(2);
    clock += 2000;
    vi.advanceTimersByTime(1000);
    expect(reports.at(-1)).toBeUndefined();
    stop();
  });
});
