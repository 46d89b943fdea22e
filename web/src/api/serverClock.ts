// A clock aligned with the service: the last qualifying answer's "date" plus the monotonic time
// elapsed since it arrived.
let anchor: { time: number; ticks: number } | null = null;

export function anchorServerClock(dateHeader: string | null): void {
  if (!dateHeader) return;
  const time = Date.parse(dateHeader);
  if (!Number.isFinite(time)) return;
  anchor = { time, ticks: performance.now() };
}

export function serverNow(): number {
  if (!anchor) return Date.now();
  return anchor.time + (performance.now() - anchor.ticks);
}
