// Keeps the ring's pulsing animations in step with the ring the user hears.
import { onBackgroundChange } from '../../kit/pageBackground';

export type RingDirection = 'in' | 'out';

const PERIODS: Readonly<Record<string, { periodMs: number; direction: RingDirection }>> = {
  'call-ringing': { periodMs: 1100, direction: 'out' },
  'incoming-ripple': { periodMs: 3000, direction: 'in' },
  'incoming-ripple-echo': { periodMs: 3000, direction: 'in' },
};
const CLOSE_ENOUGH_MS = 1;

let anchor: { direction: RingDirection; startMs: number } | null = null;

/** The page time at which the ring was heard to start; null forgets it. */
export function setRingAnchor(next: { direction: RingDirection; startMs: number } | null): void {
  anchor = next;
}

export const ringAnchor = () => anchor;

/** The latest cycle start at or before `now` of a cycle of `periodMs` that began at `origin`. */
export const alignedStart = (now: number, periodMs: number, origin: number): number => origin + Math.floor((now - origin) / periodMs) * periodMs;

type NamedAnimation = Animation & { animationName?: string };

export function alignRingAnimations(): void {
  if (typeof document === 'undefined' || typeof document.getAnimations !== 'function') return;
  const now = document.timeline.currentTime;
  if (typeof now !== 'number') return;
  for (const animation of document.getAnimations() as NamedAnimation[]) {
    const known = animation.animationName === undefined ? undefined : PERIODS[animation.animationName];
    if (!known || animation.playState !== 'running') continue;
    const origin = anchor && anchor.direction === known.direction ? anchor.startMs : 0;
    const start = alignedStart(now, known.periodMs, origin);
    const startTime = animation.startTime;
    if (typeof startTime === 'number' && Math.abs(startTime - start) <= CLOSE_ENOUGH_MS) continue;
    animation.startTime = start;
  }
}

/** Aligns on every start of a ring animation (once per microtask) and after the page comes back. */
export function watchRingAnimations(): () => void {
  let queued = false;
  const onStart = (event: AnimationEvent) => {
    if (!Object.hasOwn(PERIODS, event.animationName) || queued) return;
    queued = true;
    queueMicrotask(() => {
      queued = false;
      alignRingAnimations();
    });
  };
  document.addEventListener('animationstart', onStart, true);
  const stopBackground = onBackgroundChange((background) => {
    if (!background) requestAnimationFrame(alignRingAnimations);
  });
  return () => {
    document.removeEventListener('animationstart', onStart, true);
    stopBackground();
  };
}
