// Re-subscribing a received track: unsubscribe, and subscribe again 150 ms later. Many at once go
// in waves of five a quarter second apart, so a resumed call does not ask the server for all of
// them in one breath. Every timer of the healing lives here and goes when the call closes.

export const RESUBSCRIBE_AFTER_MS = 150;
export const WAVE_SIZE = 5;
export const WAVE_GAP_MS = 250;

export interface Resubscribable {
  readonly trackSid: string;
  setSubscribed(subscribed: boolean): void;
}

export class Resubscriber {
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private readonly busy = new Set<string>();

  /** `after` re-applies what the fresh subscription needs (its delivery). */
  constructor(private readonly after: (publication: Resubscribable) => void) {}

  resubscribing(sid: string): boolean {
    return this.busy.has(sid);
  }

  resubscribe(publication: Resubscribable): void {
    const sid = publication.trackSid;
    if (this.busy.has(sid)) return;
    this.busy.add(sid);
    guarded(() => publication.setSubscribed(false));
    this.later(RESUBSCRIBE_AFTER_MS, () => {
      this.busy.delete(sid);
      guarded(() => publication.setSubscribed(true));
      guarded(() => this.after(publication));
    });
  }

  inWaves(publications: readonly Resubscribable[]): void {
    publications.forEach((publication, index) => {
      const wave = Math.floor(index / WAVE_SIZE);
      if (wave === 0) this.resubscribe(publication);
      else this.later(wave * WAVE_GAP_MS, () => this.resubscribe(publication));
    });
  }

  /** Runs `run` after `ms` unless the call closes first. */
  later(ms: number, run: () => void): void {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      run();
    }, ms);
    this.timers.add(timer);
  }

  clear(): void {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
    this.busy.clear();
  }
}

/** An SDK or element call that throws leaves the stream for the next healing pass. */
export function guarded(run: () => void): void {
  try {
    run();
  } catch (error) {
    console.warn('[голос] лечение приёма не удалось — оставляю следующему проходу:', error);
  }
}
