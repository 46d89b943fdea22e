// Holding the microphone shut while its capture changes underneath: the room hears the track muted
// rather than a device switch, and it comes back only if the user has not muted meanwhile.
import type { LocalAudioTrack } from 'livekit-client';
import { within } from './stageLimit';

const STAGE_LIMIT_MS = 15_000;

export async function withMicHeldShut(track: LocalAudioTrack, operation: () => Promise<void>, forceUnmute: boolean, userMuted: () => boolean): Promise<void> {
  const wasUnmuted = !track.isMuted;
  try {
    if (wasUnmuted) await within(track.mute(), STAGE_LIMIT_MS, 'заглушение микрофона');
    await within(operation(), STAGE_LIMIT_MS, 'подмена устройства микрофона');
  } catch (error) {
    track.mediaStreamTrack.enabled = false;
    track.stop();
    throw error;
  }
  if ((wasUnmuted || forceUnmute) && !userMuted()) await within(track.unmute(), STAGE_LIMIT_MS, 'снятие заглушки микрофона');
}
