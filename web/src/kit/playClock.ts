// One clock for every play timer on the page: it ticks every 500 ms while the page is visible and
// some timer is shown, and tells the timers only when the second changes.
import { useSyncExternalStore } from 'react';
import { countWithWord } from '../shared/text';

const TICK_MS = 500;
const listeners = new Set<() => void>();
let second = Math.floor(Date.now() / 1000);
let timer: ReturnType<typeof setInterval> | null = null;

function tick(): void {
  const now = Math.floor(Date.now() / 1000);
  if (now === second) return;
  second = now;
  for (const listener of listeners) listener();
}

function run(): void {
  const wanted = listeners.size > 0 && document.visibilityState !== 'hidden';
  if (wanted && timer === null) {
    tick();
    timer = setInterval(tick, TICK_MS);
  } else if (!wanted && timer !== null) {
    clearInterval(timer);
    timer = null;
  }
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (listeners.size === 1) document.addEventListener('visibilitychange', run);
  run();
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) document.removeEventListener('visibilitychange', run);
    run();
  };
}

export const usePlaySecond = (): number => useSyncExternalStore(subscribe, () => second, () => second);

/** What a screen reader hears: "идёт 1 час 5 минут", or "идёт меньше минуты". */
export function playedWords(ms: number): string {
  const minutes = Math.floor(Math.max(0, ms) / 60_000);
  if (minutes < 1) return 'идёт меньше минуты';
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  const parts = [
    ...(hours > 0 ? [countWithWord(hours, ['час', 'часа', 'часов'])] : []),
    ...(rest > 0 ? [countWithWord(rest, ['минуту', 'минуты', 'минут'])] : []),
  ];
  return `идёт ${parts.join(' ')}`;
}
