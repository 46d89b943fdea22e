// Managers drag channels and categories: a mouse after 5 px, touch and pen after resting 180 ms; a
// copy of the row follows the pointer, the row under it shows where the drop goes.
import { useEffect, useRef, useState, type RefObject } from 'react';

const MOUSE_START_PX = 5;
const TOUCH_REST_MS = 180;
const TOUCH_SLOP_PX = 10;

export type ChannelDropTarget =
  | { kind: 'channel'; id: string; after: boolean }
  | { kind: 'into'; categoryId: string | null }
  | { kind: 'category'; id: string; after: boolean };

export interface DragState {
  kind: 'channel' | 'category';
  id: string;
  target: ChannelDropTarget | null;
}

interface Options {
  root: RefObject<HTMLElement | null>;
  enabled: boolean;
  onDrop: (dragged: { kind: 'channel' | 'category'; id: string }, target: ChannelDropTarget) => void;
}

function targetAt(x: number, y: number, kind: 'channel' | 'category', id: string): ChannelDropTarget | null {
  const element = document.elementFromPoint(x, y);
  if (!element) return null;
  const half = (box: Element) => {
    const rect = box.getBoundingClientRect();
    return y > rect.top + rect.height / 2;
  };
  const header = element.closest<HTMLElement>('[data-cat-id]');
  if (kind === 'category') return header && header.dataset.catId !== id ? { kind: 'category', id: header.dataset.catId as string, after: half(header) } : null;
  const row = element.closest<HTMLElement>('[data-ch-id]');
  if (row) return row.dataset.chId === id ? null : { kind: 'channel', id: row.dataset.chId as string, after: half(row) };
  if (header) return { kind: 'into', categoryId: header.dataset.catId as string };
  const body = element.closest<HTMLElement>('[data-cat-body]');
  if (body) return { kind: 'into', categoryId: body.dataset.catBody === '__uncat__' ? null : (body.dataset.catBody as string) };
  return null;
}

/** The drag in progress, for the rows' marks; null while none runs. */
export function useChannelDrag({ root, enabled, onDrop }: Options): DragState | null {
  const [drag, setDrag] = useState<DragState | null>(null);
  const latest = useRef(onDrop);
  useEffect(() => {
    latest.current = onDrop;
  });

  useEffect(() => {
    const element = root.current;
    if (!element || !enabled) return;
    let swallowNext = false;
    const onClickCapture = (event: MouseEvent) => {
      if (!swallowNext) return;
      swallowNext = false;
      event.preventDefault();
      event.stopPropagation();
    };
    const onPointerDown = (down: PointerEvent) => {
      if (down.pointerType === 'mouse' && down.button !== 0) return;
      const start = down.target as HTMLElement;
      if (start.closest('input,.inline-rename,.row-tool,.voice-member')) return;
      const row = start.closest<HTMLElement>('[data-ch-id],[data-cat-id]');
      if (!row || !element.contains(row)) return;
      const kind = row.dataset.chId ? 'channel' : 'category';
      const id = (row.dataset.chId ?? row.dataset.catId) as string;
      const touch = down.pointerType !== 'mouse';
      let rested = !touch;
      let started = false;
      let frame = 0;
      let lastX = down.clientX;
      let lastY = down.clientY;
      let target: ChannelDropTarget | null = null;
      let clone: HTMLElement | null = null;
      const rect = row.getBoundingClientRect();
      const offsetY = down.clientY - rect.top;
      const restTimer = touch ? setTimeout(() => (rested = true), TOUCH_REST_MS) : null;

      const evaluate = () => {
        frame = 0;
        if (clone) clone.style.top = `${lastY - offsetY}px`;
        target = targetAt(lastX, lastY, kind, id);
        setDrag({ kind, id, target });
      };
      const onMove = (move: PointerEvent) => {
        if (move.pointerId !== down.pointerId) return;
        lastX = move.clientX;
        lastY = move.clientY;
        const distance = Math.hypot(move.clientX - down.clientX, move.clientY - down.clientY);
        if (!started) {
          if (touch && !rested) {
            if (distance > TOUCH_SLOP_PX) finish(false);
            return;
          }
          if (distance < (touch ? 1 : MOUSE_START_PX)) return;
          started = true;
          clone = row.cloneNode(true) as HTMLElement;
          clone.classList.add('drag-clone');
          clone.removeAttribute('data-ch-id');
          clone.removeAttribute('data-cat-id');
          clone.setAttribute('aria-hidden', 'true');
          clone.setAttribute('inert', '');
          Object.assign(clone.style, { position: 'fixed', left: `${rect.left}px`, width: `${rect.width}px`, pointerEvents: 'none' });
          document.body.append(clone);
        }
        move.preventDefault();
        if (frame === 0) frame = requestAnimationFrame(evaluate);
      };
      const finish = (commit: boolean) => {
        if (restTimer !== null) clearTimeout(restTimer);
        if (frame !== 0) cancelAnimationFrame(frame);
        window.removeEventListener('pointermove', onMove);
        window.removeEventListener('pointerup', onUp);
        window.removeEventListener('pointercancel', onCancel);
        clone?.remove();
        if (!started) return;
        setDrag(null);
        swallowNext = true;
        setTimeout(() => (swallowNext = false), 0);
        const final = targetAt(lastX, lastY, kind, id) ?? target;
        if (commit && final) latest.current({ kind, id }, final);
      };
      const onUp = (up: PointerEvent) => up.pointerId === down.pointerId && finish(true);
      const onCancel = (cancel: PointerEvent) => cancel.pointerId === down.pointerId && finish(false);
      window.addEventListener('pointermove', onMove, { passive: false });
      window.addEventListener('pointerup', onUp);
      window.addEventListener('pointercancel', onCancel);
    };
    element.addEventListener('pointerdown', onPointerDown);
    element.addEventListener('click', onClickCapture, true);
    return () => {
      element.removeEventListener('pointerdown', onPointerDown);
      element.removeEventListener('click', onClickCapture, true);
    };
  }, [root, enabled]);
  return drag;
}
