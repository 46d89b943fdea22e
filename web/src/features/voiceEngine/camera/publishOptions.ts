// How the camera goes out: VP8 in three simulcast layers up to 1280×720 at 30 fps, keeping the frame
// rate over the size when the link narrows.
import { Track, VideoPreset, type TrackPublishOptions } from 'livekit-client';

export const TOP_BITRATE = 1_700_000;
/** The start-bitrate claim of a new camera, in kbit/s. */
export const CAMERA_CLAIM_KBIT = TOP_BITRATE / 1000;

export const CAMERA_PUBLISH: TrackPublishOptions = {
  source: Track.Source.Camera,
  videoCodec: 'vp8',
  backupCodec: false,
  videoEncoding: { maxBitrate: TOP_BITRATE, maxFramerate: 30 },
  degradationPreference: 'maintain-framerate',
  stream: 'cam-solo',
  simulcast: true,
  videoSimulcastLayers: [new VideoPreset(320, 180, 150_000, 30), new VideoPreset(640, 360, 500_000, 30)],
};
