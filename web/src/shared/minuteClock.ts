// Tells its subscribers when a new minute begins (50 ms after the boundary), while the page is
// visible; a page that comes back into view is told at once.
import { tellListeners } from './tellListeners';

const MINUTE_MS = 60_000;
const AFTER_MS = 50;

const listeners = new Set<() => void>();
let timer: ReturnType<typeof setTimeout> | null = null;
let ticks = 0;

const visible = () => document.visibilityState !== 'hidden';

function stop(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

function arm(): void {
  stop();
  if (listeners.size === 0 || !visible()) return;
  timer = setTimeout(tell, MINUTE_MS - (Date.now() % MINUTE_MS) + AFTER_MS);
}

function tell(): void {
  ticks += 1;
  tellListeners(listeners);
  arm();
}

function onVisibility(): void {
  if (visible()) tell();
  else stop();
}

export function onMinute(listener: () => void): () => void {
  listeners.add(listener);
  if (listeners.size === 1) document.addEventListener('visibilitychange', onVisibility);
  arm();
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0) return;
    document.removeEventListener('visibilitychange', onVisibility);
    stop();
  };
}

/** Changes at every telling: a snapshot for external-store hooks. */
export const minuteTicks = (): number => ticks;
