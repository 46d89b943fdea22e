// At most three sounds are prepared at once. Each preparation holds its slot until it settles or
// its deadline passes, whichever is first, so a download that never lets go cannot keep the slot.
export const PREPARATIONS_MAX = 3;
export const PREPARATION_DEADLINE_MS = 6000;

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}
const realTimers: Timers = { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (handle) => clearTimeout(handle as number) };

export interface PreparationSlots {
  /** The work's result, null when no slot is free, the work fails or the deadline passes first. */
  run<T>(work: () => Promise<T>): Promise<T | null>;
  busy(): number;
}

export function createPreparationSlots(timers: Timers = realTimers, deadlineMs = PREPARATION_DEADLINE_MS): PreparationSlots {
  let taken = 0;
  return {
    busy: () => taken,
    run<T>(work: () => Promise<T>): Promise<T | null> {
      if (taken >= PREPARATIONS_MAX) return Promise.resolve(null);
      taken++;
      return new Promise<T | null>((resolve) => {
        let held = true;
        const release = (value: T | null) => {
          if (!held) return;
          held = false;
          taken--;
          timers.clearTimeout(timer);
          resolve(value);
        };
        const timer = timers.setTimeout(() => release(null), deadlineMs);
        work().then(release, () => release(null));
      });
    },
  };
}
