// The media room's client options for a call.
import { DefaultReconnectPolicy, type ReconnectContext, type ReconnectPolicy, type RoomOptions } from 'livekit-client';
import { SPEECH } from './micSender';

/** The SDK's own retry delays, with up to a second of spread on the first two so a crowd does not return at once. */
export class SpreadReconnectPolicy implements ReconnectPolicy {
  private readonly base = new DefaultReconnectPolicy();

  nextRetryDelayInMs(context: ReconnectContext): number | null {
    const delay = this.base.nextRetryDelayInMs(context);
    if (delay === null) return null;
    return context.retryCount < 2 ? delay + Math.random() * 1000 : delay;
  }
}

/** The media room's client: speech defaults, DTX decided per publication, and spread-out rejoins. */
export function roomOptions(audioCaptureDefaults: MediaTrackConstraints): RoomOptions {
  return {
    adaptiveStream: false,
    dynacast: true,
    stopLocalTrackOnUnpublish: true,
    singlePeerConnection: false,
    reconnectPolicy: new SpreadReconnectPolicy(),
    publishDefaults: { audioPreset: SPEECH, dtx: false, red: true },
    audioCaptureDefaults,
  };
}
