// How long a toast stays: message toasts 5 s; system toasts 2 s and 1 s per 14 characters, within
// 5 to 20 s; and none longer than a minute after it first appeared.
export const MESSAGE_MS = 5000;
export const MAX_AGE_MS = 60_000;
export const EXIT_MS = 200;

export function displayTime(system: boolean, preview: string): number {
  if (!system) return MESSAGE_MS;
  return Math.min(20_000, Math.max(5000, Math.round(2000 + (1000 * preview.length) / 14)));
}

/** What is left of the display time for a toast of this age; 0 means it leaves now. */
export const remainingTime = (display: number, age: number): number => Math.max(0, Math.min(display, MAX_AGE_MS - age));
