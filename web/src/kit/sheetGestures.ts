// Touch gestures of sheets on phones: pulling a bottom sheet down to close it (or up to full
// height), and swiping a stacked panel in from the left edge to go back.
import { isNarrow } from './narrow';
import { reducedMotion } from './motion';

const DECIDE_PX = 6;
const HEAD_ZONE_PX = 28;
const FAST = 0.11;
const SPRING = 'transform 240ms cubic-bezier(0.32, 0.72, 0, 1)';
const SAMPLE_MS = 100;
const NO_PULL = 'input,textarea,select,[contenteditable=""],[contenteditable="true"],[role="slider"],[data-без-тяги]';

interface Sample {
  y: number;
  x: number;
  t: number;
}

/** Speed over the last two samples no more than 100 ms apart; 0 otherwise. */
export function speedOf(samples: readonly Sample[], axis: 'x' | 'y'): number {
  const [a, b] = samples.slice(-2);
  if (!a || !b || b.t - a.t > SAMPLE_MS || b.t === a.t) return 0;
  return (b[axis] - a[axis]) / (b.t - a.t);
}

export type PullOutcome = 'закрыть' | 'весь' | 'обычная' | 'назад';

/** What a released downward pull does; `full` is the sheet at full height. */
export function downwardOutcome(distance: number, speed: number, height: number, full: boolean): PullOutcome {
  const fast = speed > FAST;
  if (full) {
    if (distance > 0.5 * height) return 'закрыть';
    if (distance > 80 || (fast && distance > 12)) return 'обычная';
    return 'назад';
  }
  return distance > 0.25 * height || (fast && distance > 12) ? 'закрыть' : 'назад';
}

/** An upward pull from the head makes a scrollable sheet full height. */
export const upwardOutcome = (distance: number, speed: number, canScroll: boolean): PullOutcome => (canScroll && (distance >= 24 || -speed > FAST) ? 'весь' : 'назад');

/** The rubber band of a pull upward. */
export const upwardShift = (distance: number): number => -Math.min(40, 4 * Math.sqrt(distance));

function scrolledBetween(target: Element, card: Element): boolean {
  for (let node: Element | null = target; node && node !== card; node = node.parentElement) if (node.scrollTop > 0) return true;
  return false;
}

function spring(card: HTMLElement): void {
  card.style.transition = reducedMotion() ? '' : SPRING;
  card.style.transform = '';
}

/** Pull to close on a bottom sheet; `close` answers whether the sheet really closes. */
export function attachSheetPull(card: HTMLElement, close: () => boolean): () => void {
  let start: Sample | null = null;
  let samples: Sample[] = [];
  let direction: 'down' | 'up' | null = null;
  let fromHead = false;
  const body = () => card.querySelector<HTMLElement>('.modal-body');
  const onStart = (event: TouchEvent) => {
    start = null;
    if (!isNarrow() || event.touches.length !== 1) return;
    const target = event.target as Element;
    if (target.closest(NO_PULL)) return;
    const touch = event.touches[0];
    const top = card.getBoundingClientRect().top;
    fromHead = !!target.closest('.modal-head') || touch.clientY - top <= HEAD_ZONE_PX;
    if (!fromHead && scrolledBetween(target, card)) return;
    start = { x: touch.clientX, y: touch.clientY, t: event.timeStamp };
    samples = [start];
    direction = null;
  };
  const onMove = (event: TouchEvent) => {
    const touch = event.touches[0];
    if (!start || !touch) return;
    const dy = touch.clientY - start.y;
    samples = [...samples.slice(-4), { x: touch.clientX, y: touch.clientY, t: event.timeStamp }];
    if (direction === null) {
      if (Math.abs(dy) < DECIDE_PX) return;
      const full = card.getAttribute('data-высота') === 'весь';
      direction = dy > 0 ? 'down' : fromHead && !full ? 'up' : null;
      if (direction === null) return void (start = null);
      card.style.transition = 'none';
    }
    if (event.cancelable) event.preventDefault();
    card.style.transform = `translateY(${direction === 'down' ? Math.max(0, dy) : upwardShift(Math.max(0, -dy))}px)`;
  };
  const onEnd = () => {
    if (!start || direction === null) return void (start = null);
    const last = samples.at(-1) as Sample;
    const distance = last.y - start.y;
    const speed = speedOf(samples, 'y');
    start = null;
    if (direction === 'up') {
      const scroller = body();
      if (upwardOutcome(-distance, speed, !!scroller && scroller.scrollHeight > scroller.clientHeight) === 'весь') card.setAttribute('data-высота', 'весь');
      return spring(card);
    }
    const outcome = downwardOutcome(distance, speed, card.offsetHeight, card.getAttribute('data-высота') === 'весь');
    if (outcome === 'обычная') card.removeAttribute('data-высота');
    if (outcome !== 'закрыть') return spring(card);
    card.style.transition = 'transform 200ms';
    card.style.transform = 'translateY(110%)';
    if (!close()) spring(card);
  };
  card.addEventListener('touchstart', onStart, { passive: true });
  card.addEventListener('touchmove', onMove, { passive: false });
  card.addEventListener('touchend', onEnd);
  card.addEventListener('touchcancel', onEnd);
  return () => {
    card.removeEventListener('touchstart', onStart);
    card.removeEventListener('touchmove', onMove);
    card.removeEventListener('touchend', onEnd);
    card.removeEventListener('touchcancel', onEnd);
  };
}

const EDGE_PX = 24;

/** A swipe from the left edge drags the panel right; far or fast enough, it goes back. */
export function attachEdgeSwipe(panel: () => HTMLElement | null, back: () => void): () => void {
  let start: Sample | null = null;
  let samples: Sample[] = [];
  let dragging = false;
  const onStart = (event: TouchEvent) => {
    start = null;
    const touch = event.touches[0];
    if (!isNarrow() || event.touches.length !== 1 || touch.clientX > EDGE_PX) return;
    start = { x: touch.clientX, y: touch.clientY, t: event.timeStamp };
    samples = [start];
    dragging = false;
  };
  const onMove = (event: TouchEvent) => {
    const touch = event.touches[0];
    const element = panel();
    if (!start || !touch || !element) return;
    const dx = touch.clientX - start.x;
    const dy = touch.clientY - start.y;
    samples = [...samples.slice(-4), { x: touch.clientX, y: touch.clientY, t: event.timeStamp }];
    if (!dragging) {
      if (Math.hypot(dx, dy) < DECIDE_PX) return;
      if (dx <= 0 || Math.abs(dy) > Math.abs(dx)) return void (start = null);
      dragging = true;
      element.style.transition = 'none';
    }
    element.style.transform = `translateX(${Math.max(0, dx)}px)`;
  };
  const onEnd = () => {
    const element = panel();
    if (!start || !dragging || !element) return void (start = null);
    const distance = (samples.at(-1) as Sample).x - start.x;
    const speed = speedOf(samples, 'x');
    start = null;
    if (distance > 0.35 * element.offsetWidth || (speed > FAST && distance > 30)) {
      element.style.transform = '';
      return back();
    }
    element.style.transition = reducedMotion() ? '' : SPRING;
    element.style.transform = '';
  };
  document.addEventListener('touchstart', onStart, { passive: true });
  document.addEventListener('touchmove', onMove, { passive: true });
  document.addEventListener('touchend', onEnd);
  document.addEventListener('touchcancel', onEnd);
  return () => {
    document.removeEventListener('touchstart', onStart);
    document.removeEventListener('touchmove', onMove);
    document.removeEventListener('touchend', onEnd);
    document.removeEventListener('touchcancel', onEnd);
  };
}
