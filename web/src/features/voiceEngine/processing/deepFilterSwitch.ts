// A call starts on RNNoise; once DeepFilterNet is available, a warm worker is made ready and the
// chain is rebuilt in a pause of speech, so the switch is never heard mid-word.

import type { SpareAnswer } from './box/spareWorker';

export const SWITCH_POLL_MS = 250;
export const QUIET_FOR_SWITCH_MS = 300;
export const LONGEST_WAIT_MS = 60_000;
const COLD_AFTER_NO = 3;

export type WarmState = 'не начат' | 'идёт' | 'готов' | 'холодный';

export interface SwitchDeps {
  /** RNNoise runs, DeepFilterNet is wanted and available, and the call is not joining without it. */
  stillWanted(): boolean;
  /** A microphone is published and the user is not listening only. */
  hasMic(): boolean;
  нуженТёплыйDF(): boolean;
  hardwareThreads: number;
  /** How long the microphone has been quiet, in ms. */
  quietMs(): number;
  warm(): Promise<SpareAnswer>;
  spareReadyNow(): boolean;
  refuse(reason: string): void;
  release(): void;
  rebuild(): void;
  now?: () => number;
}

export class DeepFilterSwitch {
  state: WarmState = 'не начат';
  private timer: ReturnType<typeof setInterval> | null = null;
  private since = 0;
  private noes = 0;
  private readonly now: () => number;

  constructor(private readonly deps: SwitchDeps) {
    this.now = deps.now ?? Date.now;
  }

  arm(): void {
    if (this.timer !== null) return;
    this.state = 'не начат';
    this.noes = 0;
    this.since = this.now();
    this.timer = setInterval(() => this.poll(), SWITCH_POLL_MS);
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  get armed(): boolean {
    return this.timer !== null;
  }

  private poll(): void {
    const d = this.deps;
    if (!d.stillWanted()) {
      this.stop();
      d.release();
      return;
    }
    if (!d.hasMic()) {
      this.since = this.now();
      return;
    }
    const paused = d.quietMs() >= QUIET_FOR_SWITCH_MS || this.now() - this.since >= LONGEST_WAIT_MS;
    if (this.state === 'не начат') {
      if (!d.нуженТёплыйDF()) this.state = 'холодный';
      else if (d.hardwareThreads > 2 || paused) this.startWarm();
      return;
    }
    if (this.state === 'готов' && !d.spareReadyNow()) {
      this.state = 'не начат';
      return;
    }
    if ((this.state === 'готов' || this.state === 'холодный') && paused) {
      this.stop();
      d.rebuild();
    }
  }

  private startWarm(): void {
    this.state = 'идёт';
    this.deps.warm().then(
      (answer) => {
        if (!this.armed || this.state !== 'идёт') return;
        if (answer === 'готов') {
          this.noes = 0;
          this.state = 'готов';
        } else if (answer === 'нет') {
          this.noes += 1;
          this.state = this.noes >= COLD_AFTER_NO ? 'холодный' : 'не начат';
        } else {
          this.stop();
          this.deps.refuse(answer.отказ);
        }
      },
      (error: unknown) => {
        console.warn('[mic] прогрев DeepFilterNet оборвался — переход холодным:', error);
        if (this.armed) this.state = 'холодный';
      },
    );
  }
}
