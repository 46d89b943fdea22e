// The camera's room on the media room client: a local video track published from our own capture.
import { LocalVideoTrack, Track, type Room } from 'livekit-client';
import { CAMERA_CAPTURE } from './cameraCapture';
import type { CameraRoom, PublishedCamera } from './cameraRoom';
import { CAMERA_PUBLISH } from './publishOptions';

const faces = new WeakMap<LocalVideoTrack, PublishedCamera>();
const locals = new WeakMap<PublishedCamera, LocalVideoTrack>();

/** The room client's track behind a camera face. */
export const localOf = (camera: PublishedCamera): LocalVideoTrack | null => locals.get(camera) ?? null;

function faceOf(local: LocalVideoTrack): PublishedCamera {
  let face = faces.get(local);
  if (!face) {
    face = {
      get track() {
        return local.mediaStreamTrack;
      },
      sender: () => local.sender,
      stop: () => local.stop(),
      muted: () => local.isMuted,
      restart: ({ deviceId, facingMode }) => local.restartTrack({ ...(deviceId ? { deviceId: { exact: deviceId } } : {}), ...(facingMode ? { facingMode } : {}), resolution: { ...CAMERA_CAPTURE } }),
      stats: async () => {
        const sender = local.sender;
        return sender ? new Map((await sender.getStats()) as unknown as Iterable<[string, Record<string, unknown>]>) : null;
      },
    };
    faces.set(local, face);
    locals.set(face, local);
  }
  return face;
}

export function livekitCameraRoom(room: Room, parts: { closed(): boolean; emit(): void; claim(kbit: number | null): void }): CameraRoom {
  const localTrack = () => {
    const track = room.localParticipant.getTrackPublication(Track.Source.Camera)?.track;
    return track instanceof LocalVideoTrack ? track : null;
  };
  return {
    connected: () => !parts.closed() && room.state === 'connected',
    emit: parts.emit,
    claim: parts.claim,
    async publish(track, constraints, setUp) {
      const local = new LocalVideoTrack(track, constraints, false);
      await setUp?.(faceOf(local));
      await room.localParticipant.publishTrack(local, CAMERA_PUBLISH);
      return faceOf(local);
    },
    async unpublish(camera) {
      const local = localTrack();
      if (local && faceOf(local) === camera) await room.localParticipant.unpublishTrack(local, true);
    },
    current: () => {
      const local = localTrack();
      return local ? faceOf(local) : null;
    },
  };
}
