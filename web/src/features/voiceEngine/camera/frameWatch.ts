// Whether a camera's frames really arrive: 3 s without one is a stall, unless the page is hidden, the
// window minimised or the track muted, when no frames are expected. A stall episode ends only once
// frames come regularly again, so that a camera flickering in and out is not declared well too soon.

export const STALL_MS = 3000;
const RECOVERY_FRAMES = 3;
const RECOVERY_SPAN_MS = 2000;
const INTERVALS_KEPT = 9;
const REGULAR_FACTOR = 1.5;

export type SuspendReason = 'muted' | 'minimised' | 'hidden' | 'frozen';

export interface FrameWatchEvents {
  /** 3 s passed without a frame while one was being processed, or the track ended or failed. */
  onFailure(reason: 'stall' | 'ended'): void;
  onSuspended?(suspended: boolean): void;
  /** Waiting began (`first` false when still in the same episode) or ended. */
  onWaiting?(waiting: boolean, first?: boolean): void;
}

const median = (values: readonly number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
};

/** The watch's state; time comes from the caller, the 3 s timer from the platform's clock. */
export class FrameWatch {
  waiting = false;
  waitingEpisode = false;
  stopped = false;
  private readonly reasons = new Set<SuspendReason>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private lastFrame: number | null = null;
  private intervals: number[] = [];
  private recoveryStart = 0;
  private recoveryFrames = 0;

  constructor(
    private readonly events: FrameWatchEvents,
    private readonly processing: () => boolean = () => false,
  ) {
    this.arm();
  }

  get suspended(): boolean {
    return this.reasons.size > 0;
  }

  frame(now: number): void {
    if (this.stopped) return;
    const interval = this.lastFrame === null ? null : now - this.lastFrame;
    this.lastFrame = now;
    if (interval !== null && interval < STALL_MS) {
      this.intervals.push(interval);
      if (this.intervals.length > INTERVALS_KEPT) this.intervals.shift();
    }
    if (this.waiting) {
      this.waiting = false;
      this.events.onWaiting?.(false);
    }
    if (this.waitingEpisode) this.countRecovery(now, interval);
    this.arm();
  }

  private countRecovery(now: number, interval: number | null): void {
    const regular = interval !== null && interval < STALL_MS && interval <= median(this.intervals) * REGULAR_FACTOR;
    if (!regular) {
      this.resetRecovery();
      return;
    }
    if (this.recoveryFrames === 0) this.recoveryStart = now - interval;
    this.recoveryFrames += 1;
    if (this.recoveryFrames >= RECOVERY_FRAMES && now - this.recoveryStart >= RECOVERY_SPAN_MS) {
      this.waitingEpisode = false;
      this.resetRecovery();
    }
  }

  private resetRecovery(): void {
    this.recoveryFrames = 0;
    this.recoveryStart = 0;
  }

  suspend(reason: SuspendReason, on: boolean): void {
    if (this.stopped || this.reasons.has(reason) === on) return;
    const before = this.suspended;
    if (on) this.reasons.add(reason);
    else this.reasons.delete(reason);
    if (before === this.suspended) return;
    this.resetRecovery();
    // A gap spent suspended is no interval of the camera's.
    this.lastFrame = null;
    this.events.onSuspended?.(this.suspended);
    if (this.suspended) this.disarm();
    else this.arm();
  }

  fail(reason: 'stall' | 'ended'): void {
    if (this.stopped) return;
    this.stop();
    this.events.onFailure(reason);
  }

  stop(): void {
    this.stopped = true;
    this.disarm();
  }

  private disarm(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private arm(): void {
    this.disarm();
    if (this.stopped || this.suspended) return;
    this.timer = setTimeout(() => this.stall(), STALL_MS);
  }

  private stall(): void {
    this.timer = null;
    if (this.processing()) {
      this.fail('stall');
      return;
    }
    if (this.waiting) return;
    const first = !this.waitingEpisode;
    this.waiting = true;
    this.waitingEpisode = true;
    this.resetRecovery();
    this.events.onWaiting?.(true, first);
  }
}
