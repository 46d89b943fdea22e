// Figures of a video that the player and the call views show: sizes, frame rates and bit rates
// checked before use, the "1080p · 30 к/с" line, and a frame-rate meter on a video element.

const finiteIn = (value: unknown, max: number, min = 0): number | undefined =>
  typeof value === 'number' && Number.isFinite(value) && value > min && value <= max ? value : undefined;

export const videoSide = (value: unknown) => finiteIn(value, 16384);
export const frameRate = (value: unknown) => finiteIn(value, 240);
export const bitRate = (value: unknown) => finiteIn(value, 1e9, -1);
export const smallBitRate = (value: unknown) => finiteIn(value, 1e6, -1);

/** "1080p · 30 к/с", each part only when its figure holds. */
export function videoFigures(height: unknown, rate: unknown): string {
  const side = videoSide(height);
  const fps = frameRate(rate);
  return [side === undefined ? null : `${Math.round(side)}p`, fps === undefined ? null : `${Math.max(1, Math.round(fps))} к/с`].filter(Boolean).join(' · ');
}

const REPORT_MS = 500;
const SILENT_MS = 2000;
const CHECK_MS = 1000;

type FrameVideo = HTMLVideoElement & {
  requestVideoFrameCallback?: (callback: (now: number, meta: { presentedFrames: number }) => void) => number;
  cancelVideoFrameCallback?: (handle: number) => void;
};

/** Reports presented frames × 1000 / elapsed ms at most every 500 ms; nothing once no frame came for 2 s. */
export function watchFrameRate(video: HTMLVideoElement, report: (fps: number | undefined) => void, now = () => performance.now()): () => void {
  const element = video as FrameVideo;
  if (typeof element.requestVideoFrameCallback !== 'function') return () => undefined;
  let handle = 0;
  let from: { at: number; frames: number } | null = null;
  let lastFrame = now();
  let silent = false;
  const onFrame = (_: number, meta: { presentedFrames: number }) => {
    const at = now();
    lastFrame = at;
    silent = false;
    if (!from) from = { at, frames: meta.presentedFrames };
    else if (at - from.at >= REPORT_MS) {
      report(((meta.presentedFrames - from.frames) * 1000) / (at - from.at));
      from = { at, frames: meta.presentedFrames };
    }
    handle = element.requestVideoFrameCallback!(onFrame);
  };
  handle = element.requestVideoFrameCallback(onFrame);
  const check = setInterval(() => {
    if (!silent && now() - lastFrame >= SILENT_MS) {
      silent = true;
      from = null;
      report(undefined);
    }
  }, CHECK_MS);
  return () => {
    clearInterval(check);
    element.cancelVideoFrameCallback?.(handle);
  };
}
