// The floating picture's corner: taken from storage, dragged past a small threshold, snapped to a
// corner on release (a fling's direction wins), remembered, and kept 10 px inside the viewport.
// In the phone layout two fingers scale it.
import { useEffect, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent, type RefObject } from 'react';
import { pinchScale, snapCorner, storeCorner, storedCorner, type PipCorner } from './stageRules';

const MOUSE_SLOP = 4;
const TOUCH_SLOP = 8;
const EDGE = 10;

interface Drag {
  pointer: number;
  x: number;
  y: number;
  dx: number;
  dy: number;
  moving: boolean;
  lastAt: number;
  vx: number;
  vy: number;
}

interface Pinch {
  startDistance: number;
  startScale: number;
}

const distance = (points: Map<number, { x: number; y: number }>) => {
  const [a, b] = [...points.values()];
  return a && b ? Math.hypot(a.x - b.x, a.y - b.y) : 0;
};

export function usePipPlacement(box: RefObject<HTMLElement | null>, active: boolean, pinchable = false) {
  const [corner, setCorner] = useState<PipCorner>(storedCorner);
  const [offset, setOffset] = useState<{ x: number; y: number } | null>(null);
  const [scale, setScale] = useState(1);
  const drag = useRef<Drag | null>(null);
  const touches = useRef(new Map<number, { x: number; y: number }>());
  const pinch = useRef<Pinch | null>(null);

  useEffect(() => {
    if (!active) return;
    const resnap = () => {
      if (!drag.current) setOffset(null);
    };
    window.addEventListener('resize', resnap);
    return () => window.removeEventListener('resize', resnap);
  }, [active]);

  const onPointerDown = (event: ReactPointerEvent<HTMLElement>) => {
    if (!active || (event.pointerType === 'mouse' && event.button !== 0)) return;
    if (pinchable && event.pointerType === 'touch') {
      touches.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (touches.current.size === 2) {
        // A second finger turns the drag into a pinch.
        drag.current = null;
        setOffset(null);
        pinch.current = { startDistance: distance(touches.current), startScale: scale };
        return;
      }
    }
    drag.current = { pointer: event.pointerId, x: event.clientX, y: event.clientY, dx: 0, dy: 0, moving: false, lastAt: event.timeStamp, vx: 0, vy: 0 };
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLElement>) => {
    if (touches.current.has(event.pointerId)) touches.current.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (pinch.current) {
      setScale(pinchScale(pinch.current.startScale, pinch.current.startDistance, distance(touches.current)));
      return;
    }
    const now = drag.current;
    if (!now || now.pointer !== event.pointerId) return;
    const dx = event.clientX - now.x;
    const dy = event.clientY - now.y;
    const slop = event.pointerType === 'mouse' ? MOUSE_SLOP : TOUCH_SLOP;
    if (!now.moving && Math.hypot(dx, dy) < slop) return;
    if (!now.moving) {
      now.moving = true;
      event.currentTarget.setPointerCapture?.(event.pointerId);
    }
    const elapsed = Math.max(1, event.timeStamp - now.lastAt);
    now.vx = (dx - now.dx) / elapsed;
    now.vy = (dy - now.dy) / elapsed;
    now.dx = dx;
    now.dy = dy;
    now.lastAt = event.timeStamp;
    const rect = box.current?.getBoundingClientRect();
    if (!rect) return;
    // Kept inside the viewport with a margin.
    const clampedX = Math.min(Math.max(dx, EDGE - (rect.left - (offset?.x ?? 0))), window.innerWidth - EDGE - (rect.right - (offset?.x ?? 0)));
    const clampedY = Math.min(Math.max(dy, EDGE - (rect.top - (offset?.y ?? 0))), window.innerHeight - EDGE - (rect.bottom - (offset?.y ?? 0)));
    setOffset({ x: clampedX, y: clampedY });
  };

  const onPointerUp = (event: ReactPointerEvent<HTMLElement>) => {
    touches.current.delete(event.pointerId);
    if (pinch.current) {
      if (touches.current.size < 2) pinch.current = null;
      return;
    }
    const now = drag.current;
    drag.current = null;
    if (!now?.moving) return;
    // A drag swallows the click that would follow.
    event.currentTarget.addEventListener('click', (click) => click.stopPropagation(), { capture: true, once: true });
    const rect = box.current?.getBoundingClientRect();
    const next = rect
      ? snapCorner({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 }, { width: window.innerWidth, height: window.innerHeight }, { vx: now.vx, vy: now.vy, ageMs: event.timeStamp - now.lastAt })
      : corner;
    storeCorner(next);
    setCorner(next);
    setOffset(null);
  };

  const shown = pinchable ? scale : 1;
  const moved: CSSProperties | undefined = offset ? { translate: `${offset.x}px ${offset.y}px`, transition: 'none' } : undefined;
  const style: CSSProperties | undefined = shown === 1 ? moved : { ...moved, scale: String(shown), transformOrigin: originOf(corner) };
  return { corner, style, handlers: active ? { onPointerDown, onPointerMove, onPointerUp, onPointerCancel: onPointerUp } : {} };
}

/** The picture scales toward its own corner, so that it stays where it was snapped. */
function originOf(corner: PipCorner): string {
  return corner.replace('-', ' ');
}
