// Progress drawn over the control the user just pressed (or the focused one), following it on
// scroll and resize; without such a control on screen, only the words for a screen reader.
import { useEffect, useLayoutEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import './loaders.css';

const PRESS_MS = 500;
let lastPress: { element: Element; at: number } | null = null;
if (typeof document !== 'undefined') document.addEventListener('pointerdown', (event) => event.target instanceof Element && (lastPress = { element: event.target, at: performance.now() }), true);

function pressedControl(): HTMLElement | null {
  const pressed = lastPress && performance.now() - lastPress.at < PRESS_MS ? lastPress.element.closest<HTMLElement>('button,a[href],[role="button"],[role="menuitem"],input,select') : null;
  const focused = document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : null;
  return pressed ?? focused;
}

const onScreen = (box: DOMRect) => box.width > 0 && box.bottom > 0 && box.right > 0 && box.top < window.innerHeight && box.left < window.innerWidth;

export function PressProgress({ label }: { label: string }) {
  const [control] = useState(pressedControl);
  const [box, setBox] = useState<DOMRect | null>(null);
  useLayoutEffect(() => {
    if (!control) return;
    const follow = () => setBox(control.isConnected ? control.getBoundingClientRect() : null);
    follow();
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', follow);
    };
  }, [control]);
  useEffect(() => {
    control?.setAttribute('aria-busy', 'true');
    return () => control?.removeAttribute('aria-busy');
  }, [control]);
  return (
    <>
      <span className="sr-only" role="status">
        {label}
      </span>
      {box && onScreen(box)
        ? createPortal(<span className="press-progress" aria-hidden="true" style={{ left: box.left - 2, top: box.top - 2, width: box.width + 4, height: box.height + 4 }} />, document.body)
        : null}
    </>
  );
}
