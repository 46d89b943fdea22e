// Timers take a signed 32-bit delay: a longer one fires at once, so a wait the service names could
// turn into a burst of requests. Every such wait passes through here before it reaches a timer.
export const LONGEST_TIMER_MS = 2 ** 31 - 1;

export function timerDelay(ms: number): number {
  if (Number.isNaN(ms)) return 0;
  return Math.min(LONGEST_TIMER_MS, Math.max(0, ms));
}
