// Whether the page is in the background: hidden, or without focus for 1200 ms. The document root
// shows it as `data-фон`, and animations that only matter to an onlooker pause while it holds.
const UNFOCUSED_AFTER_MS = 1200;

let background = false;
let blurTimer: ReturnType<typeof setTimeout> | null = null;
let started = false;
const listeners = new Set<(inBackground: boolean) => void>();

function set(next: boolean): void {
  if (next === background) return;
  background = next;
  if (next) document.documentElement.setAttribute('data-фон', '1');
  else document.documentElement.removeAttribute('data-фон');
  for (const listener of listeners) listener(next);
}

function recompute(): void {
  if (blurTimer !== null) clearTimeout(blurTimer);
  blurTimer = null;
  if (document.visibilityState === 'hidden') return set(true);
  if (document.hasFocus()) return set(false);
  blurTimer = setTimeout(() => set(!document.hasFocus() || document.visibilityState === 'hidden'), UNFOCUSED_AFTER_MS);
}

/** Follows the page from now on; the returned stop puts it back in the foreground. */
export function watchBackground(): () => void {
  start();
  return stop;
}

function start(): void {
  if (started) return;
  started = true;
  document.addEventListener('visibilitychange', recompute);
  window.addEventListener('focus', recompute);
  window.addEventListener('blur', recompute);
  recompute();
}

function stop(): void {
  if (!started) return;
  started = false;
  document.removeEventListener('visibilitychange', recompute);
  window.removeEventListener('focus', recompute);
  window.removeEventListener('blur', recompute);
  if (blurTimer !== null) clearTimeout(blurTimer);
  blurTimer = null;
  set(false);
}

export function inBackground(): boolean {
  start();
  return background;
}

export function onBackgroundChange(listener: (inBackground: boolean) => void): () => void {
  start();
  listeners.add(listener);
  return () => listeners.delete(listener);
}
