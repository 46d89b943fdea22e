// Keeps a stopped camera's RTP sender from carrying a new capture: a replacement with a track is
// swallowed and that track stopped, unless it is one the guard allows; taking the track off passes.

export type GuardedSender = Pick<RTCRtpSender, 'replaceTrack'>;

/** Guards the sender; the returned call puts its own replaceTrack back. */
export function guardSender(sender: GuardedSender, allowed: (track: MediaStreamTrack) => boolean = () => false): () => void {
  const original = sender.replaceTrack;
  const guarded: typeof original = (track) => {
    if (track === null || allowed(track)) return original.call(sender, track);
    track.stop();
    return Promise.resolve();
  };
  sender.replaceTrack = guarded;
  return () => {
    if (sender.replaceTrack === guarded) sender.replaceTrack = original;
  };
}
