// Opening the camera: the asked size first, then the camera's own size when the asked one is refused;
// a capture that is no longer wanted when it opens is stopped at once.
import { CAPTURE_CANCELLED, INSECURE, errorName, namedError, unavailable } from './cameraErrors';

export const CAMERA_CAPTURE = { width: 1280, height: 720, frameRate: 30 } as const;

/** The camera's capture constraints: the exact device when one is chosen, else the facing when given. */
export function cameraConstraints(deviceId?: string, facing?: 'user' | 'environment'): MediaTrackConstraints {
  const size = { width: { ideal: CAMERA_CAPTURE.width }, height: { ideal: CAMERA_CAPTURE.height }, frameRate: { ideal: CAMERA_CAPTURE.frameRate } };
  if (deviceId) return { ...size, deviceId: { exact: deviceId } };
  return facing ? { ...size, facingMode: facing } : size;
}

/** The same constraints with the resolution reduced to its frame rate. */
export function withoutCameraDimensions(constraints: MediaTrackConstraints): MediaTrackConstraints {
  const rest = { ...constraints };
  delete rest.width;
  delete rest.height;
  return rest;
}

/**
 * Opens with `open`, once more without dimensions on OverconstrainedError only. Fails with the
 * cancellation when no longer current before, after a failure, or after success (disposing what opened).
 */
export async function ownedCameraCapture<T>(open: (withoutDimensions: boolean) => Promise<T>, isCurrent: () => boolean, dispose: (opened: T) => void, cancelError: () => Error = () => namedError(CAPTURE_CANCELLED, 'Camera capture cancelled')): Promise<T> {
  if (!isCurrent()) throw cancelError();
  let opened: T;
  try {
    opened = await open(false);
  } catch (error) {
    if (!isCurrent()) throw cancelError();
    if (errorName(error) !== 'OverconstrainedError') throw error;
    opened = await open(true).catch((again: unknown) => {
      throw isCurrent() ? again : cancelError();
    });
  }
  if (!isCurrent()) {
    dispose(opened);
    throw cancelError();
  }
  return opened;
}

const stopAll = (stream: MediaStream) => stream.getTracks().forEach((track) => track.stop());

/** One live camera video track from getUserMedia; anything else the browser handed over is stopped. */
export async function captureCamera(constraints: MediaTrackConstraints, isCurrent: () => boolean, cancelError?: () => Error): Promise<MediaStreamTrack> {
  const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
  if (typeof devices?.getUserMedia !== 'function') throw namedError(INSECURE, 'Camera requires HTTPS');
  const stream = await ownedCameraCapture((bare) => devices.getUserMedia({ video: bare ? withoutCameraDimensions(constraints) : constraints, audio: false }), isCurrent, stopAll, cancelError);
  const videos = stream.getVideoTracks();
  const track = videos.length === 1 && videos[0]!.readyState === 'live' ? videos[0]! : null;
  if (!track || stream.getAudioTracks().length > 0) {
    stopAll(stream);
    throw unavailable();
  }
  return track;
}
