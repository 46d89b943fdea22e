import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { watchCameraFrames, type FramePage } from './watchCameraFrames';

/** A page, a track and a video element the test steers; frames are presented by hand. */
function scene() {
  const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' as DocumentVisibilityState, focused: true, hasFocus: () => doc.focused });
  const page: FramePage = { document: doc, window: new EventTarget() };
  const track = Object.assign(new EventTarget(), { muted: false, readyState: 'live' as MediaStreamTrackState });
  let present: ((now: number, metadata: { mediaTime: number; width: number; height: number }) => void) | null = null;
  const video = { currentTime: 0, videoWidth: 640, videoHeight: 480, requestVideoFrameCallback: (callback: typeof present & object) => ((present = callback), 1), cancelVideoFrameCallback: () => undefined };
  const said: string[] = [];
  let mediaTime = 0;
  const stop = watchCameraFrames(video, track, () => said.push('frame'), (reason) => said.push(`failed:${reason}`), (suspended) => said.push(`suspended:${suspended}`), (waiting, first) => said.push(`waiting:${waiting}${first === undefined ? '' : `:${first}`}`), { page });
  return {
    doc,
    track,
    said,
    stop,
    frame() {
      mediaTime += 0.033;
      present?.(performance.now(), { mediaTime, width: 640, height: 480 });
    },
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the camera frame watch', () => {
  it('enters waiting after 3 s without frames, and a frame ends it', () => {
    const s = scene();
    vi.advanceTimersByTime(2999);
    expect(s.said).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(s.said).toEqual(['waiting:true:true']);
    s.frame();
    expect(s.said).toEqual(['waiting:true:true', 'waiting:false', 'frame']);
    s.stop();
  });

  it('does not count a hidden page as a stalled camera, and coming back re-arms the 3 s timer', () => {
    const s = scene();
    s.doc.visibilityState = 'hidden';
    s.doc.dispatchEvent(new Event('visibilitychange'));
    vi.advanceTimersByTime(60_000);
    expect(s.said).toEqual(['suspended:true']);
    s.doc.visibilityState = 'visible';
    vi.advanceTimersByTime(250);
    expect(s.said).toEqual(['suspended:true', 'suspended:false']);
    vi.advanceTimersByTime(2999);
    expect(s.said).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(s.said.at(-1)).toBe('waiting:true:true');
  });

  it('stays hidden while the visible window has no focus', () => {
    const s = scene();
    s.doc.focused = false;
    s.doc.visibilityState = 'hidden';
    s.doc.dispatchEvent(new Event('visibilitychange'));
    s.doc.visibilityState = 'visible';
    vi.advanceTimersByTime(10_000);
    expect(s.said).toEqual(['suspended:true']);
  });

  it('suspends while the track is muted', () => {
    const s = scene();
    s.track.muted = true;
    s.track.dispatchEvent(new Event('mute'));
    vi.advanceTimersByTime(10_000);
    s.track.muted = false;
    s.track.dispatchEvent(new Event('unmute'));
    expect(s.said).toEqual(['suspended:true', 'suspended:false']);
  });

  it('ends the episode only after three regular frames spanning 2 s', () => {
    const s = scene();
    // Frames every 5 s: waiting after 3 s, ended by each frame, but one episode throughout.
    for (let i = 0; i < 3; i += 1) {
      vi.advanceTimersByTime(5000);
      s.frame();
    }
    expect(s.said.filter((line) => line.startsWith('waiting:true'))).toEqual(['waiting:true:true', 'waiting:true:false', 'waiting:true:false']);
    // Two regular frames a second apart are not enough.
    for (let i = 0; i < 2; i += 1) {
      vi.advanceTimersByTime(1000);
      s.frame();
    }
    vi.advanceTimersByTime(3000);
    expect(s.said.at(-1)).toBe('waiting:true:false');
    s.frame();
    for (let i = 0; i < 3; i += 1) {
      vi.advanceTimersByTime(1000);
      s.frame();
    }
    vi.advanceTimersByTime(3000);
    expect(s.said.at(-1)).toBe('waiting:true:true');
  });

  it('fails when the track ends, and stops listening', () => {
    const s = scene();
    s.track.dispatchEvent(new Event('ended'));
    vi.advanceTimersByTime(10_000);
    expect(s.said).toEqual(['failed:ended']);
  });
});
