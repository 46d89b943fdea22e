// The camera's backgrounds as the camera side uses them: one background processor per call, bound
// to the room client's camera track, with the mask installed as that track's processor.
import type { LocalVideoTrack } from 'livekit-client';
import { BackgroundProcessor, type BackgroundChoice } from './backgroundProcessor';
import { backgroundPictures } from './backgroundPictures';
import { backgroundsSupported } from './backgroundSupport';
import type { PublishedCamera } from './cameraRoom';
import type { MaskTimingsSnapshot } from './maskTimings';
import { livekitMaskHost } from './mask/livekitMaskHost';
import { maskSettings } from './mask/maskSettings';
import { subscribeOwnBackgrounds } from './ownBackgrounds';

export const SIMPLIFIED = 'Маска упрощена, чтобы не рвать звук. Компьютер не успевал считать точный край. Фон остаётся.';

/** What the store hands with a background: the choice, its way to tell the user and to learn the camera went off. */
export interface BackgroundRequest {
  choice: { вид: string };
  say(text: string): void;
  cameraOff?(): void;
}

export interface CameraBackgrounds {
  supported(): boolean;
  busy(): boolean;
  bind(camera: PublishedCamera | null): void;
  /** Applies the choice to the bound camera; answers the background in effect afterwards. */
  apply(request: BackgroundRequest): Promise<BackgroundChoice>;
  timings(): MaskTimingsSnapshot | null;
}

export function livekitCameraBackgrounds(localOf: (camera: PublishedCamera) => LocalVideoTrack | null, owner: () => string | null, seed: () => string): CameraBackgrounds {
  let request: BackgroundRequest | null = null;
  let running = 0;
  const host = livekitMaskHost({
    onFrameProcessed: (stats) => processor.frameProcessed(stats.totalMs, performance.now(), stats.quality),
    onError: (error) => void processor.maskFailed(error),
  });
  const processor = new BackgroundProcessor(host, backgroundPictures(owner, seed), {
    simplified: () => request?.say(SIMPLIFIED),
    failed: (text) => request?.say(text),
    stopCamera: async () => request?.cameraOff?.(),
  });
  maskSettings.onLight(() => host.simplify());
  subscribeOwnBackgrounds(() => void processor.recheckOwn());
  return {
    supported: backgroundsSupported,
    busy: () => running > 0,
    bind(camera) {
      const local = camera ? localOf(camera) : null;
      host.attach(local);
      processor.bind(camera ? camera.track : null, camera?.sender());
    },
    async apply(next) {
      request = next;
      running += 1;
      try {
        await processor.apply(next.choice as BackgroundChoice);
        return processor.choice();
      } finally {
        running -= 1;
      }
    },
    timings: () => processor.timings.snapshot(),
  };
}
