// Touch on a message (devices without hover): a long press opens the sheet, or the reaction list on a
// chip; a swipe to the left replies. The click that ends a long press is swallowed.
import { useLayoutEffect, useMemo, useRef } from 'react';
import { ARM_PX, swipeAxis, swipeOffset, swipeReplies } from './swipe';

const LONG_PRESS_MS = 450;
const LONG_PRESS_SLOP_PX = 10;
const SWALLOW_MS = 600;
const EDGE_PX = 28;
const SPRING = 'transform 360ms cubic-bezier(0.3, 1.4, 0.55, 1)';
const NO_SWIPE = 'input, textarea, [contenteditable="true"], pre, code, [data-no-swipe], .poll, video, audio, input[type="range"]';

interface Options {
  enabled: boolean;
  /** With what was under the finger: its element and the point. */
  onLongPress: (target: Element, x: number, y: number) => void;
  onLongPressChip: (emoji: string) => void;
  onSwipeReply: () => void;
}

export function useTouchGestures(options: Options) {
  const latest = useRef(options);
  useLayoutEffect(() => {
    latest.current = options;
  });
  const state = useRef({ timer: 0 as ReturnType<typeof setTimeout> | 0, x: 0, y: 0, at: 0, axis: null as 'reply' | 'drop' | null, armed: false, swallowUntil: 0, row: null as HTMLElement | null, travel: 0 });

  return useMemo(() => {
    const reducedMotion = () => matchMedia('(prefers-reduced-motion: reduce)').matches;
    const clearTimer = () => {
      if (state.current.timer) clearTimeout(state.current.timer);
      state.current.timer = 0;
    };
    const springBack = () => {
      const row = state.current.row;
      state.current.row = null;
      if (!row) return;
      row.style.transition = reducedMotion() ? '' : SPRING;
      row.style.transform = '';
      const done = () => (row.style.transition = '');
      row.addEventListener('transitionend', done, { once: true });
      setTimeout(done, 420);
    };
    return {
      swallowClick: () => performance.now() < state.current.swallowUntil,
      handlers: {
        onTouchStart: (event: React.TouchEvent<HTMLElement>) => {
          const touch = event.touches[0];
          if (!latest.current.enabled || event.touches.length !== 1 || !touch) return;
          const s = state.current;
          Object.assign(s, { x: touch.clientX, y: touch.clientY, at: performance.now(), axis: null, armed: false, travel: 0, row: null });
          const target = event.target as HTMLElement;
          const chip = target.closest<HTMLElement>('.reaction-chip');
          clearTimer();
          s.timer = setTimeout(() => {
            s.timer = 0;
            s.swallowUntil = performance.now() + SWALLOW_MS;
            if (chip) latest.current.onLongPressChip(chip.querySelector('.reaction-emoji')?.textContent ?? '');
            else latest.current.onLongPress(target, s.x, s.y);
          }, LONG_PRESS_MS);
          const nearEdge = touch.clientX < EDGE_PX || touch.clientX > window.innerWidth - EDGE_PX;
          if (nearEdge || target.closest(NO_SWIPE)) s.axis = 'drop';
          else s.row = event.currentTarget;
        },
        onTouchMove: (event: React.TouchEvent<HTMLElement>) => {
          const touch = event.touches[0];
          const s = state.current;
          if (!touch) return;
          const dx = touch.clientX - s.x;
          const dy = touch.clientY - s.y;
          if (Math.hypot(dx, dy) > LONG_PRESS_SLOP_PX) clearTimer();
          if (s.axis === null) s.axis = swipeAxis(dx, dy);
          if (s.axis !== 'reply' || !s.row) return;
          s.travel = Math.max(0, -dx);
          s.row.style.transition = '';
          s.row.style.transform = `translateX(${-swipeOffset(s.travel)}px)`;
          if (!s.armed && s.travel >= ARM_PX) {
            s.armed = true;
            navigator.vibrate?.(10);
          }
        },
        onTouchEnd: () => {
          const s = state.current;
          clearTimer();
          if (s.axis === 'reply' && swipeReplies(s.travel, performance.now() - s.at)) {
            if (!s.armed) navigator.vibrate?.(10);
            latest.current.onSwipeReply();
          }
          s.axis = null;
          springBack();
        },
        onTouchCancel: () => {
          clearTimer();
          state.current.axis = null;
          springBack();
        },
      },
    };
  }, []);
}
