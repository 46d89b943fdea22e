// Which DTX flag each microphone track went out with, and publishing one again without DTX once
// echo cancellation runs on it: DTX's comfort noise and the echo canceller's gaps do not mix.
import type { LocalAudioTrack, LocalParticipant, TrackPublishOptions } from 'livekit-client';
import { within } from './stageLimit';

const STAGE_LIMIT_MS = 15_000;
const publishedDtx = new WeakMap<LocalAudioTrack, boolean>();

export function recordMicDtx(track: LocalAudioTrack, dtx: boolean): void {
  publishedDtx.set(track, dtx);
}

export const publishedWithDtx = (track: LocalAudioTrack): boolean => publishedDtx.get(track) === true;

/** Takes the track out of the room without stopping it and publishes it again with DTX off; a failure stops it. */
export async function disableMicDtx(participant: LocalParticipant, track: LocalAudioTrack, options: TrackPublishOptions): Promise<void> {
  try {
    await within(participant.unpublishTrack(track, false), STAGE_LIMIT_MS, 'пересогласование микрофона без DTX');
    await within(participant.publishTrack(track, { ...options, dtx: false }), STAGE_LIMIT_MS, 'публикация микрофона без DTX');
    publishedDtx.set(track, false);
  } catch (error) {
    track.stop();
    void participant.unpublishTrack(track, true).catch(() => undefined);
    throw error;
  }
}
