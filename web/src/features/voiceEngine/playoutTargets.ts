// How long each received microphone waits before playing: 20 ms normally, 45 ms while the stream
// keeps losing packets, so the jitter buffer can hide the gaps. The loss streak rises fast and
// decays slowly, and a lower target needs two polls in a row to agree.

export const PLAYOUT_LOW_S = 0.02;
export const PLAYOUT_LOSSY_S = 0.045;
const IMPAIRED_ABOVE = 0.01;
const STREAK_UP = 2;
const STREAK_MAX = 4;
const LOSSY_FROM = 3;
const LOWER_AFTER_POLLS = 2;

export interface PlayoutSample {
  loss: number | null;
  concealment: number | null;
  /** The statistics can be trusted to lower the target (no duplicated or broken streams). */
  loweringAllowed: boolean;
}

interface ReceiverState {
  streak: number;
  lowPolls: number;
  target: number;
}

export class PlayoutTargets {
  private readonly receivers = new Map<string, ReceiverState>();
  private readonly lastByIdentity = new Map<string, number>();

  /** The target last set for the person, 20 ms when none was. */
  remembered(identity: string): number {
    return this.lastByIdentity.get(identity) ?? PLAYOUT_LOW_S;
  }

  /** One poll of a receiver: the target to write now in seconds, or null to leave it. */
  next(receiver: string, identity: string, sample: PlayoutSample): number | null {
    let state = this.receivers.get(receiver);
    if (!state) {
      state = { streak: 0, lowPolls: 0, target: this.remembered(identity) };
      this.receivers.set(receiver, state);
    }
    if (sample.loss === null && sample.concealment === null) return null;
    const impairment = Math.max(sample.loss ?? 0, sample.concealment ?? 0);
    state.streak = Math.min(STREAK_MAX, Math.max(0, state.streak + (impairment > IMPAIRED_ABOVE ? STREAK_UP : -1)));
    const wanted = state.streak >= LOSSY_FROM ? PLAYOUT_LOSSY_S : PLAYOUT_LOW_S;
    if (wanted >= state.target || !sample.loweringAllowed) {
      state.lowPolls = 0;
      if (wanted <= state.target) return null;
    } else if (++state.lowPolls < LOWER_AFTER_POLLS) {
      return null;
    }
    state.lowPolls = 0;
    state.target = wanted;
    this.lastByIdentity.set(identity, wanted);
    return wanted;
  }

  /** Receivers that are gone lose their streaks. */
  keepOnly(receivers: ReadonlySet<string>): void {
    for (const key of this.receivers.keys()) if (!receivers.has(key)) this.receivers.delete(key);
  }
}
