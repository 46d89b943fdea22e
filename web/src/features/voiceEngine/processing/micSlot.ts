// The one processor the SDK ever holds on the microphone: a slot whose output the chain changes
// itself. Swapping processors inside it means the SDK never takes its processor off, which would
// put the raw capture back on the sender. When the SDK restarts the capture underneath, the slot
// answers with a disabled clone of the new capture and asks the chain to repair; a restart on the
// same capture (only the audio context changed) keeps the output.

export interface SlotHooks {
  /** The SDK restarted the capture; the slot holds it silent until the chain rebuilds on it. */
  restarted(raw: MediaStreamTrack): void;
  /** The SDK let go of the slot (track stopped or processor removed). */
  released(): void;
}

export const SLOT_NAME = 'quorin-microphone';

export class MicSlot {
  readonly name = SLOT_NAME;
  processedTrack: MediaStreamTrack | undefined;
  private silence: MediaStreamTrack | null = null;

  /** `held` is the disabled clone the slot starts with; it goes when the chain's output takes over. */
  constructor(
    held: MediaStreamTrack,
    private raw: MediaStreamTrack,
    private readonly hooks: SlotHooks,
  ) {
    this.processedTrack = held;
    // A clone left live keeps the device open with the old processing, and the next capture inherits it.
    this.silence = held;
  }

  /** The chain's processed track of `raw` takes the slot; a held clone goes. */
  take(output: MediaStreamTrack, raw: MediaStreamTrack): void {
    this.processedTrack = output;
    this.raw = raw;
    this.silence?.stop();
    this.silence = null;
  }

  init(): Promise<void> {
    return Promise.resolve();
  }

  restart({ track }: { track: MediaStreamTrack }): Promise<void> {
    // The same capture on another audio context (the room sets its own): the output stands.
    if (track === this.raw) return Promise.resolve();
    this.raw = track;
    track.enabled = false;
    const silence = track.clone();
    silence.enabled = false;
    this.silence?.stop();
    this.silence = silence;
    this.processedTrack = silence;
    this.hooks.restarted(track);
    return Promise.resolve();
  }

  destroy(): Promise<void> {
    this.silence?.stop();
    this.silence = null;
    this.hooks.released();
    return Promise.resolve();
  }
}
