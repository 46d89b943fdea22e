// While the realtime link is up, a session the service does not recognise is asked about again
// later rather than ended at once: a passing fault of the service must not sign people out.
import { realtimeUp } from './realtimeLink';

const DELAYED_REVALIDATION_MS = 30_000;
const DELAYED_REVALIDATIONS = 10;
let delayedTimer: ReturnType<typeof setTimeout> | null = null;
let delayedScheduled = 0;

export function resetDelayedRevalidation(): void {
  if (delayedTimer) clearTimeout(delayedTimer);
  delayedTimer = null;
  delayedScheduled = 0;
}

/** A fresh load gives the session its full count of put-off revalidations again. */
export function restoreDelayedCount(): void {
  delayedScheduled = 0;
}

/** A revalidation waits its turn. */
export const revalidationPutOff = (): boolean => delayedTimer !== null;

/** True when `revalidate` was put off (or one already is); false when the session must end. */
export function putOffRevalidation(revalidate: () => Promise<void>): boolean {
  if (delayedTimer) return true;
  if (delayedScheduled >= DELAYED_REVALIDATIONS || !realtimeUp()) return false;
  delayedScheduled += 1;
  delayedTimer = setTimeout(() => {
    delayedTimer = null;
    void revalidate();
  }, DELAYED_REVALIDATION_MS);
  return true;
}
