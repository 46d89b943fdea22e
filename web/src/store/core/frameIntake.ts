// The gateway's frames into the stores in batches: frames that arrive before the next animation frame
// are applied in one write, so listeners and screens hear of them once; a burst is cut into slices of
// a few milliseconds so that no task holds the page for long. Order of application is arrival order.
import type { ConnectionBoundReply, GatewayFrame } from '../../services/gateway/frame';
import { holdingEffects } from './burstEffects';
import { receiveGatewayFrame } from './frames';
import { inOneWrite } from './useApp';

type Held = { frame: GatewayFrame; reply?: ConnectionBoundReply };

/** Applying stops after this much of a slice, leaving the rest and the render the rest of a frame. */
export const SLICE_MS = 4;
const PAINTLESS_WAIT_MS = 100;

const queue: Held[] = [];
let next = 0;
let animation: number | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;

const now = (): number => (typeof performance !== 'undefined' ? performance.now() : Date.now());

/** Applies frames in order in one write; each frame's failure stays its own. */
export function applyFrames(frames: readonly Held[], from = 0, budgetMs = Infinity): number {
  const started = now();
  let at = from;
  holdingEffects(() =>
    inOneWrite(() => {
      while (at < frames.length) {
        const { frame, reply } = frames[at];
        at += 1;
        try {
          receiveGatewayFrame(frame, reply);
        } catch (error) {
          console.error(`[кадры] кадр ${String(frame?.t)} не применён`, error);
        }
        if ((at & 15) === 0 && budgetMs !== Infinity && now() - started >= budgetMs) break;
      }
    }),
  );
  return at;
}

const hidden = (): boolean => typeof document !== 'undefined' && document.visibilityState === 'hidden';

function drain(): void {
  cancelDrain();
  // Nothing is drawn for a hidden page, and its timers are slowed: what is held goes in at once.
  next = applyFrames(queue, next, hidden() ? Infinity : SLICE_MS);
  if (next < queue.length) return scheduleDrain();
  queue.length = 0;
  next = 0;
}

function cancelDrain(): void {
  if (animation !== null) cancelAnimationFrame(animation);
  if (timer !== null) clearTimeout(timer);
  animation = null;
  timer = null;
}

function scheduleDrain(): void {
  if (animation !== null || timer !== null) return;
  if (typeof requestAnimationFrame === 'function') animation = requestAnimationFrame(drain);
  // A window the system stops painting sends no animation frames: the timer carries the frames then.
  timer = setTimeout(drain, PAINTLESS_WAIT_MS);
}

/** What the connection hands in: held until the next animation frame, or applied at once when hidden. */
export function takeGatewayFrame(frame: GatewayFrame, reply?: ConnectionBoundReply): void {
  queue.push(reply ? { frame, reply } : { frame });
  if (hidden()) drain();
  else scheduleDrain();
}

/** At the end of a session: frames not yet applied belong to it and are dropped. */
export function dropHeldFrames(): void {
  cancelDrain();
  queue.length = 0;
  next = 0;
}
