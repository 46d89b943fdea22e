// Mouse and touch dragging on the rail: a ghost follows the pointer, the other items make room, a
// hold over a server makes a folder, and the drop hands the new rail to `onDrop`.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import type { GuildRail } from '../../../shared/wire/guildRail';
import { reducedMotion } from '../../../kit/motion';
import { hitTest, railAfterDrop, type DropTarget, type MeasuredItem } from './railDrop';

const MOUSE_START_PX = 5;
const TOUCH_ARM_MS = 250;
const TOUCH_SLOP_PX = 10;
const LONG_PRESS_MS = 650;
const SWALLOW_CLICK_MS = 1000;
const SWALLOW_CLICK_PX = 12;
const COMBINE_HOLD_MS = 450;
const EDGE_PX = 28;
const SCROLL_STEP_PX = 8;
const DEFAULT_GAP_PX = 10;

interface Options {
  root: RefObject<HTMLElement | null>;
  scroller: RefObject<HTMLElement | null>;
  rail: GuildRail;
  onDrop: (next: GuildRail) => void;
  onLongPress: (key: string, x: number, y: number) => void;
}

const newFolderId = (): string => (crypto.randomUUID?.() ?? `${Date.now()}-${Math.random()}`).replace(/[^0-9a-z-]/gi, '').slice(0, 64);

function ghostOf(source: HTMLElement): HTMLElement {
  const ghost = source.cloneNode(true) as HTMLElement;
  for (const element of [ghost, ...ghost.querySelectorAll<HTMLElement>('*')]) {
    element.removeAttribute('id');
    element.removeAttribute('role');
    element.removeAttribute('tabindex');
    for (const name of [...element.getAttributeNames()]) if (name.startsWith('aria-') || name.startsWith('data-sort') || name === 'data-rail-key') element.removeAttribute(name);
  }
  ghost.querySelector('.rail-folder-body')?.remove();
  ghost.setAttribute('inert', '');
  ghost.setAttribute('aria-hidden', 'true');
  ghost.classList.add('rail-ghost');
  return ghost;
}

export function useRailDrag({ root, scroller, rail, onDrop, onLongPress }: Options): void {
  const latest = useRef({ rail, onDrop, onLongPress });
  useLayoutEffect(() => {
    latest.current = { rail, onDrop, onLongPress };
  });

  useEffect(() => {
    const element = root.current;
    const scroll = scroller.current;
    if (!element || !scroll) return;
    let cleanup: (() => void) | null = null;
    let swallow: { until: number; x: number | null; y: number | null } | null = null;

    const onClickCapture = (event: MouseEvent) => {
      if (!swallow) return;
      const { until, x, y } = swallow;
      swallow = null;
      if (Date.now() <= until && (x === null || y === null || Math.hypot(event.clientX - x, event.clientY - y) <= SWALLOW_CLICK_PX)) {
        event.preventDefault();
        event.stopPropagation();
      }
    };

    const onPointerDown = (down: PointerEvent) => {
      if (cleanup) return;
      if (down.pointerType === 'mouse' && down.button !== 0) return;
      const source = (down.target as HTMLElement).closest<HTMLElement>('[data-rail-key]');
      if (!source || !element.contains(source)) return;
      const key = source.dataset.railKey as string;
      const touch = down.pointerType !== 'mouse';
      const startX = down.clientX;
      const startY = down.clientY;
      let armed = !touch;
      let started = false;
      let frame = 0;
      let lastY = startY;
      let combineTimer: ReturnType<typeof setTimeout> | null = null;
      let combineKey: string | null = null;
      let combineReady = false;
      let target: DropTarget = { kind: 'none' };
      let items: MeasuredItem[] = [];
      let skip = new Set<string>();
      let ghost: HTMLElement | null = null;
      let offsetY = 0;
      let draggedHeight = 0;
      let scrollTimer = 0;

      const armTimer = touch ? setTimeout(() => (armed = true), TOUCH_ARM_MS) : null;
      const pressTimer = touch
        ? setTimeout(() => {
            finish(false);
            swallow = { until: Date.now() + SWALLOW_CLICK_MS, x: startX, y: startY };
            latest.current.onLongPress(key, startX, startY);
          }, LONG_PRESS_MS)
        : null;

      const contentY = (clientY: number) => clientY - scroll.getBoundingClientRect().top + scroll.scrollTop;
      const sortElements = () => [...element.querySelectorAll<HTMLElement>('[data-sort-key]')];

      // Client rectangles already carry the UI scale (`--масштаб`), as the pointer does.
      const measure = () => {
        items = sortElements().map((item) => {
          const rect = item.getBoundingClientRect();
          return { key: item.dataset.sortKey as string, top: contentY(rect.top), height: rect.height, folderId: item.dataset.sortFolder ?? null };
        });
      };

      const clearMarks = () => {
        for (const item of sortElements()) item.style.transform = '';
        element.querySelector('[data-drop-combine]')?.removeAttribute('data-drop-combine');
      };

      const shiftOthers = () => {
        for (const item of sortElements()) item.style.transform = '';
        if (target.kind !== 'place') return;
        const keys = items.map((item) => item.key);
        const from = keys.indexOf(key);
        const slot = keys.indexOf(target.key) + (target.side === 'after' ? 1 : 0);
        const gapOf = (container: HTMLElement | null) => {
          const value = container ? parseFloat(getComputedStyle(container).rowGap) : NaN;
          return Number.isFinite(value) ? value : DEFAULT_GAP_PX;
        };
        const step = draggedHeight + gapOf(source.parentElement);
        const last = from + skip.size - 1;
        sortElements().forEach((item, index) => {
          if (skip.has(item.dataset.sortKey as string)) return;
          if (slot > last + 1 && index > last && index < slot) item.style.transform = `translateY(${-step}px)`;
          else if (slot < from && index >= slot && index < from) item.style.transform = `translateY(${step}px)`;
        });
      };

      const placeGhost = () => {
        if (!ghost) return;
        ghost.style.top = `${lastY - offsetY}px`;
      };

      const evaluate = () => {
        frame = 0;
        placeGhost();
        const hit = hitTest(items, contentY(lastY), key, skip, latest.current.rail);
        if (hit.combineAt !== combineKey) {
          if (combineTimer !== null) clearTimeout(combineTimer);
          combineTimer = null;
          combineReady = false;
          element.querySelector('[data-drop-combine]')?.removeAttribute('data-drop-combine');
          ghost?.removeAttribute('data-combining');
          combineKey = hit.combineAt;
          if (combineKey !== null) {
            const holding = combineKey;
            combineTimer = setTimeout(() => {
              combineReady = true;
              element.querySelector(`[data-sort-key="${CSS.escape(holding)}"]`)?.setAttribute('data-drop-combine', '');
              ghost?.setAttribute('data-combining', '');
              target = { kind: 'combine', key: holding };
              shiftOthers();
            }, COMBINE_HOLD_MS);
          }
        }
        if (combineReady && combineKey !== null) target = { kind: 'combine', key: combineKey };
        else target = hit.target;
        shiftOthers();
      };

      const autoScroll = () => {
        const box = scroll.getBoundingClientRect();
        if (lastY < box.top + EDGE_PX) scroll.scrollTop -= SCROLL_STEP_PX;
        else if (lastY > box.bottom - EDGE_PX) scroll.scrollTop += SCROLL_STEP_PX;
        scrollTimer = requestAnimationFrame(autoScroll);
      };

      const start = () => {
        started = true;
        measure();
        const range = source.querySelectorAll<HTMLElement>('[data-sort-key]');
        skip = new Set([key, ...[...range].map((item) => item.dataset.sortKey as string)]);
        const rect = source.getBoundingClientRect();
        draggedHeight = rect.height;
        offsetY = startY - rect.top;
        ghost = ghostOf(source);
        ghost.style.left = `${rect.left}px`;
        ghost.style.width = `${rect.width}px`;
        document.body.append(ghost);
        source.setAttribute('data-dragging', '');
        const folder = source.closest<HTMLElement>('.rail-folder');
        if (folder && folder !== source && folder.querySelectorAll('.rail-folder-body [data-sort-key]').length === 1) folder.setAttribute('data-source-empty', '');
        element.setAttribute('data-rail-drag', '');
        element.style.setProperty('--rail-shift-ms', reducedMotion() ? '0ms' : '160ms');
        scrollTimer = requestAnimationFrame(autoScroll);
        evaluate();
      };

      const onMove = (move: PointerEvent) => {
        if (move.pointerId !== down.pointerId) return;
        const distance = Math.hypot(move.clientX - startX, move.clientY - startY);
        lastY = move.clientY;
        if (!started) {
          if (touch && !armed) {
            if (distance > TOUCH_SLOP_PX) finish(false);
            return;
          }
          if (touch && distance > TOUCH_SLOP_PX && pressTimer !== null) clearTimeout(pressTimer);
          if (distance < (touch ? 1 : MOUSE_START_PX)) return;
          if (pressTimer !== null) clearTimeout(pressTimer);
          start();
        }
        move.preventDefault();
        if (frame === 0) frame = requestAnimationFrame(evaluate);
      };

      const onTouchMove = (event: TouchEvent) => {
        if (armed) event.preventDefault();
      };

      const finish = (commit: boolean) => {
        if (armTimer !== null) clearTimeout(armTimer);
        if (pressTimer !== null) clearTimeout(pressTimer);
        if (combineTimer !== null) clearTimeout(combineTimer);
        if (frame !== 0) cancelAnimationFrame(frame);
        if (scrollTimer !== 0) cancelAnimationFrame(scrollTimer);
        window.removeEventListener('pointermove', onMove);
        window.removeEventListener('pointerup', onUp);
        window.removeEventListener('pointercancel', onCancel);
        window.removeEventListener('keydown', onKey, true);
        element.removeEventListener('touchmove', onTouchMove);
        cleanup = null;
        if (!started) return;
        clearMarks();
        ghost?.remove();
        source.removeAttribute('data-dragging');
        element.querySelector('[data-source-empty]')?.removeAttribute('data-source-empty');
        element.removeAttribute('data-rail-drag');
        // The click that ends a drag comes right after the release, wherever the pointer is; when the
        // release lands elsewhere there is none, and a later click is the user's own.
        const ending = { until: Date.now() + SWALLOW_CLICK_MS, x: null, y: null };
        swallow = ending;
        setTimeout(() => swallow === ending && (swallow = null), 0);
        if (!commit) return;
        const next = railAfterDrop(latest.current.rail, key, target, newFolderId);
        if (next) latest.current.onDrop(next);
      };
      const onUp = (up: PointerEvent) => up.pointerId === down.pointerId && finish(true);
      const onCancel = (cancel: PointerEvent) => cancel.pointerId === down.pointerId && finish(false);
      const onKey = (event: KeyboardEvent) => {
        if (event.key !== 'Escape' || !started) return;
        event.preventDefault();
        event.stopPropagation();
        finish(false);
      };
      window.addEventListener('pointermove', onMove, { passive: false });
      window.addEventListener('pointerup', onUp);
      window.addEventListener('pointercancel', onCancel);
      window.addEventListener('keydown', onKey, true);
      element.addEventListener('touchmove', onTouchMove, { passive: false });
      cleanup = () => finish(false);
    };

    element.addEventListener('pointerdown', onPointerDown);
    element.addEventListener('click', onClickCapture, true);
    return () => {
      element.removeEventListener('pointerdown', onPointerDown);
      element.removeEventListener('click', onClickCapture, true);
      cleanup?.();
    };
  }, [root, scroller]);
}
