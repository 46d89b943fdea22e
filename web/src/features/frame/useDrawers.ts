// The two drawers of the narrow layout: navigation on the left, members on the right. Only one is
// open; a drag follows the finger and settles open or closed; Escape closes.
import { useEffect, useRef, type RefObject } from 'react';
import { pushLayer } from '../../kit/layers';
import { DECIDE_PX, mayStart, openFraction, opensOnRelease, type Side } from '../../window/drawerGesture';
import { setDrawer as setOpen, useDrawerState } from '../../window/drawerState';

interface Drag {
  side: Side;
  startX: number;
  startY: number;
  wasOpen: boolean;
  decided: boolean;
  samples: { x: number; t: number }[];
  fraction: number;
}

export function useDrawers(root: RefObject<HTMLElement | null>, narrow: boolean, membersAvailable: boolean) {
  const wanted = useDrawerState((state) => state.open);
  // Drawers exist only in the narrow layout; leaving it closes them.
  const open = narrow ? wanted : null;
  const openRef = useRef(open);
  useEffect(() => {
    openRef.current = open;
  });

  useEffect(() => {
    if (open === null) return;
    return pushLayer(() => setOpen(null));
  }, [open]);

  useEffect(() => {
    const element = root.current;
    if (!element || !narrow) return;
    const paint = (side: Side, fraction: number | null) => {
      if (fraction === null) {
        element.style.removeProperty(`--drawer-${side}`);
        element.removeAttribute('data-dragging');
        return;
      }
      element.setAttribute('data-dragging', side);
      element.style.setProperty(`--drawer-${side}`, String(fraction));
    };
    let drag: Drag | null = null;
    const width = (side: Side) => element.querySelector<HTMLElement>(side === 'left' ? '.nav-drawer' : '.members-drawer')?.offsetWidth || 300;
    const onStart = (event: TouchEvent) => {
      if (event.touches.length !== 1) return;
      const touch = event.touches[0];
      const current = openRef.current;
      const side: Side | null = current ?? (touch.clientX <= window.innerWidth / 2 ? 'left' : membersAvailable ? 'right' : null);
      if (!side || !mayStart(side, current === side, touch.clientX, window.innerWidth)) return;
      drag = { side, startX: touch.clientX, startY: touch.clientY, wasOpen: current === side, decided: false, samples: [{ x: touch.clientX, t: event.timeStamp }], fraction: current === side ? 1 : 0 };
    };
    const onMove = (event: TouchEvent) => {
      if (!drag) return;
      const touch = event.touches[0];
      const dx = touch.clientX - drag.startX;
      const dy = touch.clientY - drag.startY;
      if (!drag.decided) {
        if (Math.abs(dy) > Math.abs(dx) && Math.abs(dy) > DECIDE_PX) return void (drag = null);
        if (Math.abs(dx) < DECIDE_PX) return;
        drag.decided = true;
      }
      drag.samples = [...drag.samples.slice(-1), { x: touch.clientX, t: event.timeStamp }];
      drag.fraction = openFraction(drag.side, drag.wasOpen, dx, width(drag.side));
      paint(drag.side, drag.fraction);
    };
    const onEnd = () => {
      const finished = drag;
      drag = null;
      if (!finished?.decided) return;
      const [a, b] = finished.samples;
      const velocity = a && b && b.t - a.t > 0 && b.t - a.t <= 100 ? (b.x - a.x) / (b.t - a.t) : 0;
      paint(finished.side, null);
      setOpen(opensOnRelease(finished.side, finished.fraction, velocity) ? finished.side : null);
    };
    element.addEventListener('touchstart', onStart, { passive: true });
    element.addEventListener('touchmove', onMove, { passive: true });
    element.addEventListener('touchend', onEnd);
    element.addEventListener('touchcancel', onEnd);
    return () => {
      element.removeEventListener('touchstart', onStart);
      element.removeEventListener('touchmove', onMove);
      element.removeEventListener('touchend', onEnd);
      element.removeEventListener('touchcancel', onEnd);
      paint('left', null);
      paint('right', null);
    };
  }, [root, narrow, membersAvailable]);

  return { open, setOpen };
}
