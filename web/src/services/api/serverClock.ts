// A clock aligned with the service: the last qualifying answer's "date" plus the monotonic time
// elapsed since it arrived.
import { tellListeners } from '../../shared/tellListeners';

let anchor: { time: number; ticks: number } | null = null;

// Listeners hear of the offset only when it moved by a second or more: "date" has whole seconds.
const OFFSET_STEP_MS = 1000;
const offsetListeners = new Set<(offset: number) => void>();
let toldOffset = 0;

export function anchorServerClock(dateHeader: string | null): void {
  if (!dateHeader) return;
  const time = Date.parse(dateHeader);
  if (!Number.isFinite(time)) return;
  anchor = { time, ticks: performance.now() };
  const offset = serverOffset();
  if (Math.abs(offset - toldOffset) < OFFSET_STEP_MS) return;
  toldOffset = offset;
  tellListeners(offsetListeners, offset);
}

export function serverNow(): number {
  if (!anchor) return Date.now();
  return anchor.time + (performance.now() - anchor.ticks);
}

/** Server time minus local time. */
export const serverOffset = (): number => serverNow() - Date.now();

export function onServerOffset(listener: (offset: number) => void): () => void {
  offsetListeners.add(listener);
  return () => void offsetListeners.delete(listener);
}
