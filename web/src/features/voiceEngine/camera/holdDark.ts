// The camera held dark while a background is being set up: the source is disabled and its sender
// carries nothing but the processed picture, so the room never sees the raw camera meanwhile.
import type { GuardedSender } from './senderGuard';

export interface Hold {
  /** Ends the hold: the sender is itself again and, when something was kept off it, gets the camera back. */
  release(camera: () => MediaStreamTrack | null): Promise<void>;
}

export function holdDark(source: MediaStreamTrack, sender: GuardedSender | undefined, processed: (track: MediaStreamTrack) => boolean): Hold {
  const wasEnabled = source.enabled;
  source.enabled = false;
  let blocked = false;
  const original = sender?.replaceTrack;
  if (sender && original) {
    sender.replaceTrack = (track) => {
      if (track !== null && !processed(track)) {
        blocked = true;
        return original.call(sender, null);
      }
      return original.call(sender, track);
    };
  }
  return {
    async release(camera) {
      if (sender && original) sender.replaceTrack = original;
      source.enabled = wasEnabled;
      const back = camera();
      if (sender && original && blocked && back && back.readyState === 'live' && !back.muted) await original.call(sender, back);
    },
  };
}
