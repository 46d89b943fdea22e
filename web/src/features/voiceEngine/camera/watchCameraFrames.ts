// The frame watch put on a video element showing a camera track: frames as the element presents
// them, suspension from the track's mute and the page's visibility, failure when the track ends.
import { FrameWatch, type FrameWatchEvents } from './frameWatch';

const CHECK_MS = 250;

/** What of the page the watch listens to; the real document and window unless a test hands its own. */
export interface FramePage {
  document: EventTarget & { visibilityState: DocumentVisibilityState; hasFocus(): boolean };
  window: EventTarget;
}

export interface FrameVideo {
  currentTime: number;
  videoWidth: number;
  videoHeight: number;
  requestVideoFrameCallback?(callback: (now: number, metadata: { mediaTime: number; width: number; height: number }) => void): number;
  cancelVideoFrameCallback?(handle: number): void;
}

export type FrameTrack = EventTarget & { muted: boolean; readyState: MediaStreamTrackState };

export interface WatchOptions {
  /** Whether a frame is being processed: a stall then fails the watch instead of waiting. */
  processing?: () => boolean;
  page?: FramePage;
  /** The desktop window's minimised state, when the shell can tell it. */
  minimised?: { current(): boolean; subscribe(listener: () => void): () => void };
}

const realPage = (): FramePage => ({ document, window });

export function watchCameraFrames(
  video: FrameVideo,
  track: FrameTrack,
  onFrame: (now: number, width: number, height: number, timestampMicros: number) => void,
  onFailure: (reason: 'stall' | 'ended') => void,
  onSuspended?: FrameWatchEvents['onSuspended'],
  onWaiting?: FrameWatchEvents['onWaiting'],
  options: WatchOptions = {},
): () => void {
  const page = options.page ?? realPage();
  const watch = new FrameWatch({ onFailure, onSuspended, onWaiting }, options.processing);
  let lastMediaTime = -1;
  // A presented frame counts when its media time moved on; the element's clock counts once it left zero.
  const seen = (now: number, mediaTime: number, width: number, height: number, presented: boolean) => {
    if (!(mediaTime > lastMediaTime) || (!presented && mediaTime <= 0)) return;
    lastMediaTime = mediaTime;
    watch.frame(now);
    onFrame(now, width, height, mediaTime > 0 ? Math.round(mediaTime * 1e6) : Math.round(Date.now() * 1000));
  };
  let handle: number | null = null;
  const ask = () => {
    if (!video.requestVideoFrameCallback) return;
    handle = video.requestVideoFrameCallback((now, metadata) => {
      seen(now, metadata.mediaTime, metadata.width, metadata.height, true);
      if (!watch.stopped) ask();
    });
  };
  ask();

  const liftIfBack = () => {
    if (page.document.visibilityState === 'visible' && page.document.hasFocus()) {
      watch.suspend('hidden', false);
      watch.suspend('frozen', false);
    }
  };
  const check = setInterval(() => {
    seen(performance.now(), video.currentTime, video.videoWidth, video.videoHeight, false);
    liftIfBack();
  }, CHECK_MS);

  const onVisibility = () => {
    if (page.document.visibilityState === 'hidden') watch.suspend('hidden', true);
  };
  const onHide = () => watch.suspend('hidden', true);
  const onFreeze = () => watch.suspend('frozen', true);
  const onMute = () => watch.suspend('muted', track.muted);
  const onEnded = () => watch.fail('ended');
  const onMinimised = () => watch.suspend('minimised', options.minimised?.current() ?? false);
  const listeners: [EventTarget, string, () => void][] = [
    [page.document, 'visibilitychange', onVisibility],
    [page.document, 'freeze', onFreeze],
    [page.window, 'pagehide', onHide],
    [page.window, 'focus', liftIfBack],
    [track, 'mute', onMute],
    [track, 'unmute', onMute],
    [track, 'ended', onEnded],
  ];
  for (const [target, type, listener] of listeners) target.addEventListener(type, listener);
  const unsubscribe = options.minimised?.subscribe(onMinimised);
  onVisibility();
  onMute();
  onMinimised();
  if (track.readyState === 'ended') watch.fail('ended');

  return () => {
    watch.stop();
    clearInterval(check);
    if (handle !== null) video.cancelVideoFrameCallback?.(handle);
    for (const [target, type, listener] of listeners) target.removeEventListener(type, listener);
    unsubscribe?.();
  };
}
