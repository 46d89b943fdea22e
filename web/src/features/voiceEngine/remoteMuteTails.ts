// A remote speaker who mutes mid-word is heard to the end of it: the received track plays on for
// a quarter second past the mute, then goes quiet again if the person is still muted.

export const REMOTE_MUTE_TAIL_MS = 250;

interface Tail {
  media: MediaStreamTrack;
  stillMuted: () => boolean;
  timer: ReturnType<typeof setTimeout>;
}

/** Mute tails by the speaker's identity (one microphone each). */
export class RemoteMuteTails {
  private readonly tails = new Map<string, Tail>();

  /** `stillMuted` tells whether the same track is still muted when the tail ends. */
  defer(identity: string, media: MediaStreamTrack, stillMuted: () => boolean): void {
    this.cancel(identity, false);
    media.enabled = true;
    const timer = setTimeout(() => {
      this.tails.delete(identity);
      if (stillMuted()) media.enabled = false;
    }, REMOTE_MUTE_TAIL_MS);
    this.tails.set(identity, { media, stillMuted, timer });
  }

  /** Ends a tail early; with `disable` a track still muted goes quiet at once. */
  cancel(identity: string, disable: boolean): void {
    const tail = this.tails.get(identity);
    if (!tail) return;
    clearTimeout(tail.timer);
    this.tails.delete(identity);
    if (disable && tail.stillMuted()) tail.media.enabled = false;
  }

  /** Ends the tails of one person's legs (`which` picks them), or of everyone. */
  cancelAll(which: (identity: string) => boolean = () => true): void {
    for (const identity of [...this.tails.keys()]) if (which(identity)) this.cancel(identity, true);
  }
}
