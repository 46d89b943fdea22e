// Where the store meets the engine's camera work for one call's connection. The engine registers
// it when it loads; without it the store offers no camera.
import type { VoiceRoom } from './roomSeam';

export type CamFacing = 'user' | 'environment';

export interface CamStartGuard {
  current(): boolean;
  bindRetirement(undo: () => void): void;
  onWaiting(waiting: boolean): void;
}

export interface CamBackgroundRequest {
  choice: { вид: string };
  say(text: string): void;
}

export interface CameraRoomFace {
  startCamera(deviceId: string | undefined, facing: CamFacing | undefined, background: CamBackgroundRequest | undefined, guard: CamStartGuard): Promise<void>;
  stopCamera(): Promise<void>;
  switchCamera(deviceId: string): Promise<void>;
  flipCamera(facing: CamFacing): Promise<CamFacing | null>;
  /** A background for the running camera; fails with "ФонНеВстал" when the camera must go off. */
  setCamBackground(background: CamBackgroundRequest): Promise<void>;
}

export interface CameraEngine {
  of(room: VoiceRoom): CameraRoomFace | null;
  /** The user's text for a camera failure, null when it has none of its own. */
  errorText(error: unknown): string | null;
  /** Whether the camera settings can help with the failure. */
  settingsCanHelp(error: unknown): boolean;
  /** A capture for the preview, opened as the call's camera would be. */
  capturePreview(deviceId: string | undefined, facing: CamFacing | undefined, isCurrent: () => boolean): Promise<MediaStreamTrack>;
  /** Resolves once the track presented a first frame; reports waiting while frames are late. */
  verifyFrame(track: MediaStreamTrack, options: { signal?: AbortSignal; onWaiting?: (waiting: boolean) => void }): Promise<void>;
}

let engine: CameraEngine | null = null;

/** Registers the engine's camera side; the returned call unregisters it unless it was replaced meanwhile. */
export function provideCameraEngine(next: CameraEngine): () => void {
  engine = next;
  return () => {
    if (engine === next) engine = null;
  };
}

/** The engine's camera side once the engine loaded, else null. */
export const cameraEngine = (): CameraEngine | null => engine;
