// Dragging a person from one voice room to another: a mouse drag after a few pixels or a touch long
// press, a floating label, the room under the pointer as the target, collapsed categories that open
// while held, scrolling at the list's edges, and the move or the refusal on release.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { inBackground, onBackgroundChange } from '../../kit/pageBackground';
import { useLatest } from '../../shared/useLatest';
import { CATEGORY_FOLD_BACK_MS, CATEGORY_OPEN_MS, MOUSE_START_PX, TOUCH_BUZZ_MS, TOUCH_HOLD_MS, TOUCH_SLOP_PX, edgeScroll } from './voiceDrop';

export interface DraggedPerson {
  id: string;
  name: string;
  avatar: string | null;
  fromChannelId: string;
}

export interface VoiceDragView {
  person: DraggedPerson;
  x: number;
  y: number;
  targetId: string | null;
  refusal: string | null;
}

export interface VoiceDragOptions {
  /** Why the person may not go into the room, or null. */
  refusalFor: (person: DraggedPerson, channelId: string) => string | null;
  categoryCollapsed: (categoryId: string) => boolean;
  toggleCategory: (categoryId: string) => void;
  onDrop: (person: DraggedPerson, channelId: string) => void;
  onRefused: (person: DraggedPerson, channelId: string, reason: string) => void;
  /** A touch long press released in place opens the person's menu at the press point. */
  onTouchMenu: (person: DraggedPerson, x: number, y: number) => void;
}

interface Gesture {
  person: DraggedPerson;
  pointerId: number;
  touch: boolean;
  startX: number;
  startY: number;
  x: number;
  y: number;
  started: boolean;
  /** A touch that has moved past the slop since its press. */
  wandered: boolean;
  holdTimer: ReturnType<typeof setTimeout> | null;
  scroller: HTMLElement | null;
}

function scrollableAncestor(element: Element | null): HTMLElement | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight) return node;
  }
  return null;
}

function swallowNextClick(): void {
  const swallow = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    stop();
  };
  const stop = () => {
    document.removeEventListener('click', swallow, true);
    clearTimeout(timer);
  };
  document.addEventListener('click', swallow, true);
  // A release that is not followed by a click must not eat a later one.
  const timer = setTimeout(stop, 400);
}

export function useVoiceDrag(options: VoiceDragOptions) {
  const latest = useLatest(options);
  const [view, setView] = useState<VoiceDragView | null>(null);
  const gesture = useRef<Gesture | null>(null);
  const detach = useRef<(() => void) | null>(null);
  const openedByDrag = useRef(new Set<string>());

  useEffect(() => () => detach.current?.(), []);

  // The drag belongs to an active window: leaving it cancels the drag.
  useEffect(() => onBackgroundChange((away) => away && detach.current?.()), []);

  const begin = (event: ReactPointerEvent<HTMLElement>, person: DraggedPerson) => {
    const touch = event.pointerType === 'touch';
    if ((!touch && event.button !== 0) || inBackground()) return;
    detach.current?.();
    const source = event.currentTarget;
    const state: Gesture = {
      person,
      pointerId: event.pointerId,
      touch,
      startX: event.clientX,
      startY: event.clientY,
      x: event.clientX,
      y: event.clientY,
      started: false,
      wandered: false,
      holdTimer: null,
      scroller: null,
    };
    gesture.current = state;
    let frame = 0;
    let category: { id: string; timer: ReturnType<typeof setTimeout> } | null = null;
    let target: { id: string | null; refusal: string | null } = { id: null, refusal: null };

    const clearCategory = () => {
      if (category) clearTimeout(category.timer);
      category = null;
    };
    const hitTest = () => {
      const under = document.elementFromPoint(state.x, state.y);
      const header = under?.closest<HTMLElement>('.cat-header[data-cat-id]') ?? null;
      const categoryId = header?.dataset.catId ?? null;
      if (categoryId !== category?.id) {
        clearCategory();
        if (categoryId && latest.current.categoryCollapsed(categoryId)) {
          category = {
            id: categoryId,
            timer: setTimeout(() => {
              if (!latest.current.categoryCollapsed(categoryId)) return;
              latest.current.toggleCategory(categoryId);
              openedByDrag.current.add(categoryId);
            }, CATEGORY_OPEN_MS),
          };
        }
      }
      const room = under?.closest<HTMLElement>('.channel-row[data-voice="true"]')?.dataset.chId ?? null;
      const id = room && room !== person.fromChannelId ? room : null;
      target = { id, refusal: id ? latest.current.refusalFor(person, id) : null };
      setView({ person, x: state.x, y: state.y, targetId: target.id, refusal: target.refusal });
    };
    const tick = () => {
      frame = 0;
      if (!state.started) return;
      const scroller = state.scroller;
      if (scroller) {
        const box = scroller.getBoundingClientRect();
        const step = edgeScroll(box, state.x, state.y);
        if (step !== 0) scroller.scrollTop += step;
      }
      hitTest();
      frame = requestAnimationFrame(tick);
    };
    const start = () => {
      state.started = true;
      state.scroller = scrollableAncestor(source);
      document.body.dataset.voiceDrag = '1';
      hitTest();
      frame = requestAnimationFrame(tick);
    };

    const onMove = (move: PointerEvent) => {
      if (move.pointerId !== state.pointerId) return;
      state.x = move.clientX;
      state.y = move.clientY;
      const distance = Math.hypot(move.clientX - state.startX, move.clientY - state.startY);
      if (state.touch && distance > TOUCH_SLOP_PX) state.wandered = true;
      if (state.started) return;
      if (state.touch) {
        // Moving before the long press ends means scrolling, not dragging.
        if (state.wandered) finish(false);
      } else if (distance >= MOUSE_START_PX) start();
    };
    const onTouchMove = (move: TouchEvent) => {
      if (state.started) move.preventDefault();
    };
    const onUp = (up: PointerEvent) => {
      if (up.pointerId !== state.pointerId) return;
      state.x = up.clientX;
      state.y = up.clientY;
      finish(true);
    };
    const onCancel = (cancel: PointerEvent) => cancel.pointerId === state.pointerId && finish(false);

    function finish(commit: boolean) {
      if (state.holdTimer !== null) clearTimeout(state.holdTimer);
      if (frame) cancelAnimationFrame(frame);
      clearCategory();
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onCancel);
      window.removeEventListener('touchmove', onTouchMove);
      detach.current = null;
      gesture.current = null;
      setView(null);
      if (!state.started) return;
      delete document.body.dataset.voiceDrag;
      swallowNextClick();
      const opened = [...openedByDrag.current];
      openedByDrag.current.clear();
      if (opened.length > 0) {
        setTimeout(() => {
          for (const id of opened) if (!latest.current.categoryCollapsed(id)) latest.current.toggleCategory(id);
        }, CATEGORY_FOLD_BACK_MS);
      }
      if (!commit) return;
      if (state.touch && !state.wandered) return latest.current.onTouchMenu(person, state.startX, state.startY);
      hitTest();
      setView(null);
      if (target.id === null) return;
      if (target.refusal) latest.current.onRefused(person, target.id, target.refusal);
      else latest.current.onDrop(person, target.id);
    }

    if (touch) {
      state.holdTimer = setTimeout(() => {
        state.holdTimer = null;
        if (state.wandered) return;
        navigator.vibrate?.(TOUCH_BUZZ_MS);
        start();
      }, TOUCH_HOLD_MS);
    }
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onCancel);
    window.addEventListener('touchmove', onTouchMove, { passive: false });
    detach.current = () => finish(false);
  };

  return { view, begin };
}
