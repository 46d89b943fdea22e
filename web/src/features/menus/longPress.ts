// Long press on touch screens: a still finger held 450 ms opens the element's context menu, the
// way a right click does, and the tap that ends it does not also click.
const HOLD_MS = 450;
const SLOP_PX = 10;
const CLICK_AFTER_MS = 600;
const BUZZ_MS = 12;

const synthetic = new WeakSet<Event>();

/** A menu opened by a long press, which the text-menu interception leaves to the page's menus. */
export const isLongPress = (event: Event): boolean => synthetic.has(event);

export function installLongPress(): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let start: { x: number; y: number } | null = null;
  let fired = false;
  let swallowUntil = -Infinity;
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    start = null;
  };
  const onStart = (event: TouchEvent) => {
    cancel();
    fired = false;
    if (event.touches.length !== 1) return;
    const touch = event.touches[0];
    const target = touch.target;
    start = { x: touch.clientX, y: touch.clientY };
    const at = start;
    timer = setTimeout(() => {
      timer = null;
      fired = true;
      const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: at.x, clientY: at.y, button: 2 });
      synthetic.add(menu);
      (target instanceof Element ? target : document.body).dispatchEvent(menu);
      navigator.vibrate?.(BUZZ_MS);
    }, HOLD_MS);
  };
  const onMove = (event: TouchEvent) => {
    const touch = event.touches[0];
    if (!start || !touch) return;
    if (Math.hypot(touch.clientX - start.x, touch.clientY - start.y) > SLOP_PX) cancel();
  };
  const onEnd = () => {
    if (fired) swallowUntil = performance.now() + CLICK_AFTER_MS;
    fired = false;
    cancel();
  };
  const onClick = (event: MouseEvent) => {
    if (performance.now() > swallowUntil) return;
    // A real mouse click is never the tail of a touch.
    if ((event as PointerEvent).pointerType === 'mouse') return;
    swallowUntil = -Infinity;
    event.preventDefault();
    event.stopPropagation();
  };
  document.addEventListener('touchstart', onStart, { passive: true, capture: true });
  document.addEventListener('touchmove', onMove, { passive: true, capture: true });
  document.addEventListener('touchend', onEnd, true);
  document.addEventListener('touchcancel', cancel, true);
  document.addEventListener('scroll', cancel, true);
  document.addEventListener('click', onClick, true);
  return () => {
    cancel();
    document.removeEventListener('touchstart', onStart, true);
    document.removeEventListener('touchmove', onMove, true);
    document.removeEventListener('touchend', onEnd, true);
    document.removeEventListener('touchcancel', cancel, true);
    document.removeEventListener('scroll', cancel, true);
    document.removeEventListener('click', onClick, true);
  };
}
