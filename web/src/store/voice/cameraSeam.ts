// Where the store meets the engine's camera work for one call's connection. The engine registers
// it when it loads; without it the store offers no camera.
import { loadVoiceRoom, type VoiceRoom } from './roomSeam';

export type CamFacing = 'user' | 'environment';

export interface CamStartGuard {
  current(): boolean;
  bindRetirement(undo: () => void): void;
  onWaiting(waiting: boolean): void;
}

export interface CamBackgroundRequest {
  choice: { вид: string };
  say(text: string): void;
  /** The background had to turn the camera off. */
  cameraOff?(): void;
}

export interface CameraRoomFace {
  startCamera(deviceId: string | undefined, facing: CamFacing | undefined, background: CamBackgroundRequest | undefined, guard: CamStartGuard): Promise<void>;
  stopCamera(): Promise<void>;
  switchCamera(deviceId: string): Promise<void>;
  flipCamera(facing: CamFacing): Promise<CamFacing | null>;
  /** A background for the running camera; fails with "ФонНеВстал" when the camera must go off. */
  setCamBackground(background: CamBackgroundRequest): Promise<void>;
  /** The camera send note of the published camera, null without one. */
  cameraSendNote(): Promise<string | null>;
}

/** The user's own background pictures on this device, per account. */
export interface OwnBackgroundStore {
  list(ownerId: string): Promise<{ id: string; blob: Blob; createdAt: number }[]>;
  save(ownerId: string, blob: Blob, id?: string): Promise<{ id: string }>;
  remove(ownerId: string, id: string): Promise<void>;
  /** A picked file made ready to be saved: checked before decoding, rebuilt as a small WebP. */
  prepare(file: Blob): Promise<Blob>;
  /** Told when the list changes here or in another tab; the returned call stops it. */
  subscribe(listener: () => void): () => void;
}

/** The chosen background on a preview's capture. */
export interface CamMaskPreview {
  /** Answers the processed track once a first frame of the choice came, null for none; failures carry the user's text. */
  show(choice: { вид: string }): Promise<MediaStreamTrack | null>;
  stop(): void;
}

export interface CameraEngine {
  /** Whether this browser can run camera backgrounds. */
  backgroundsSupported(): boolean;
  maskPreview(track: MediaStreamTrack, owner: () => string | null): CamMaskPreview;
  ownBackgrounds: OwnBackgroundStore;
  of(room: VoiceRoom): CameraRoomFace | null;
  /** The user's text for a camera failure, null when it has none of its own. */
  errorText(error: unknown): string | null;
  /** Whether the camera settings can help with the failure. */
  settingsCanHelp(error: unknown): boolean;
  /** A capture for the preview, opened as the call's camera would be. */
  capturePreview(deviceId: string | undefined, facing: CamFacing | undefined, isCurrent: () => boolean): Promise<MediaStreamTrack>;
  /** Resolves once the track presented a first frame; reports waiting while frames are late. */
  verifyFrame(track: MediaStreamTrack, options: { signal?: AbortSignal; onWaiting?: (waiting: boolean) => void }): Promise<void>;
  /** Reads every 2000 ms after the previous read finished; the returned call stops it. */
  watchSendStats(read: () => Promise<string | null>, callback: (note: string | null) => void): () => void;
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

/** The engine's camera side, loading the engine's module first when needed. */
export async function loadCameraEngine(): Promise<CameraEngine | null> {
  if (!engine) await loadVoiceRoom().catch(() => null);
  return engine;
}
