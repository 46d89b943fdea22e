// What the camera needs of a call's room: publishing one camera track and finding it again.
import type { StatsReport } from './sendStats';

export interface PublishedCamera {
  /** The track going out now; a restart puts a new one in its place. */
  readonly track: MediaStreamTrack;
  sender(): RTCRtpSender | undefined;
  muted(): boolean;
  /** Reopens the camera with other constraints on the same publication. */
  restart(constraints: { deviceId?: string; facingMode?: 'user' | 'environment' }): Promise<void>;
  stats(): Promise<StatsReport | null>;
  /** Stops the capture and whatever processes it. */
  stop(): void;
}

export interface CameraRoom {
  /** The room is connected and the call's connection not closed. */
  connected(): boolean;
  emit(): void;
  /** The start-bitrate claim in kbit/s (null drops it). */
  claim(kbit: number | null): void;
  /** Publishes the track; `setUp` runs on it first, before anything is sent. */
  publish(track: MediaStreamTrack, constraints: MediaTrackConstraints, setUp?: (camera: PublishedCamera) => Promise<void>): Promise<PublishedCamera>;
  unpublish(camera: PublishedCamera): Promise<void>;
  /** The room's camera publication now, null without one. */
  current(): PublishedCamera | null;
}
