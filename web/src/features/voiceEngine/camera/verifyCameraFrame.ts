// Proof that a new capture really delivers: its first frame presented in a hidden, muted video element.
import { noFrames } from './cameraErrors';
import { watchCameraFrames } from './watchCameraFrames';

export interface VerifyOptions {
  signal?: AbortSignal;
  onWaiting?: (waiting: boolean) => void;
}

export function verifyCameraFrame(track: MediaStreamTrack, { signal, onWaiting }: VerifyOptions = {}): Promise<void> {
  return new Promise<void>((done, fail) => {
    if (signal?.aborted) {
      fail(signal.reason);
      return;
    }
    const video = document.createElement('video');
    video.muted = true;
    video.playsInline = true;
    video.srcObject = new MediaStream([track]);
    let stopWatch = () => {};
    const finish = (error?: unknown) => {
      stopWatch();
      signal?.removeEventListener('abort', onAbort);
      video.pause();
      video.srcObject = null;
      if (error === undefined) done();
      else fail(error);
    };
    const onAbort = () => finish(signal!.reason);
    signal?.addEventListener('abort', onAbort);
    stopWatch = watchCameraFrames(video, track, () => finish(), () => finish(noFrames()), undefined, (waiting) => onWaiting?.(waiting));
    video.play().catch((error: unknown) => finish(error));
  });
}
