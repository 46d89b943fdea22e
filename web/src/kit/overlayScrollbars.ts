// Thin overlay thumbs on every scrolling element, in place of the engine's wide bars: they appear
// the first time the pointer passes over the element or it scrolls, glow while it scrolls, and can
// be dragged.
import { thumbOf, type Thumb } from './scrollThumb';
import './pieces.css';

const LIVE_MS = 900;
const FAR_EDGE = 3 + 4;
const MAX_SHIFT = 8;

interface Attached {
  detach(): void;
}

const attached = new WeakMap<HTMLElement, Attached>();
const all = new Set<HTMLElement>();

function scrollable(element: HTMLElement): boolean {
  const style = getComputedStyle(element);
  // Fixed layers (menus, popovers) have no positioned parent to carry the thumbs.
  return /(auto|scroll)/.test(style.overflowY + style.overflowX) && style.position !== 'fixed' && !element.closest('[data-noscrollbar]');
}

function nearestScrollable(target: EventTarget | null): HTMLElement | null {
  for (let node = target instanceof HTMLElement ? target : null; node && node !== document.body; node = node.parentElement) if (scrollable(node)) return node;
  return null;
}

function attach(element: HTMLElement): Attached | null {
  const parent = element.parentElement;
  if (!parent) return null;
  const madeRelative = getComputedStyle(parent).position === 'static';
  if (madeRelative) parent.style.position = 'relative';
  element.setAttribute('data-oscroll', '');
  const make = (axis: 'v' | 'h') => {
    const thumb = document.createElement('div');
    thumb.className = `oscroll-thumb oscroll-${axis}`;
    thumb.setAttribute('aria-hidden', 'true');
    parent.append(thumb);
    return thumb;
  };
  const vertical = make('v');
  const horizontal = make('h');
  let frame = 0;
  let liveTimer: ReturnType<typeof setTimeout> | null = null;
  let shown: { v: Thumb | null; h: Thumb | null } = { v: null, h: null };

  const layout = () => {
    frame = 0;
    const endInset = parseFloat(getComputedStyle(element).getPropertyValue('--oscroll-end')) || 0;
    shown = { v: thumbOf(element.clientHeight, element.scrollHeight, element.scrollTop, endInset), h: thumbOf(element.clientWidth, element.scrollWidth, element.scrollLeft) };
    // A thumb clipped by the container moves outward, at most 8 px.
    const clip = parent.getBoundingClientRect();
    const box = element.getBoundingClientRect();
    const shiftX = Math.min(MAX_SHIFT, Math.max(0, box.right - clip.right));
    const shiftY = Math.min(MAX_SHIFT, Math.max(0, box.bottom - clip.bottom));
    const place = (thumb: HTMLElement, geometry: Thumb | null, axis: 'v' | 'h') => {
      thumb.hidden = geometry === null;
      if (!geometry) return;
      if (axis === 'v') {
        thumb.style.top = `${element.offsetTop + geometry.offset}px`;
        thumb.style.height = `${geometry.length}px`;
        thumb.style.left = `${element.offsetLeft + element.clientWidth - FAR_EDGE - shiftX}px`;
      } else {
        thumb.style.left = `${element.offsetLeft + geometry.offset}px`;
        thumb.style.width = `${geometry.length}px`;
        thumb.style.top = `${element.offsetTop + element.clientHeight - FAR_EDGE - shiftY}px`;
      }
    };
    place(vertical, shown.v, 'v');
    place(horizontal, shown.h, 'h');
  };
  const schedule = () => {
    if (frame === 0) frame = requestAnimationFrame(layout);
  };
  const live = () => {
    vertical.setAttribute('data-live', '');
    horizontal.setAttribute('data-live', '');
    if (liveTimer !== null) clearTimeout(liveTimer);
    liveTimer = setTimeout(() => {
      vertical.removeAttribute('data-live');
      horizontal.removeAttribute('data-live');
    }, LIVE_MS);
  };
  const onScroll = () => {
    live();
    schedule();
  };
  const hover = (on: boolean) => () => [vertical, horizontal].forEach((thumb) => thumb.toggleAttribute('data-hover', on));
  const enter = hover(true);
  const leave = hover(false);

  const drag = (thumb: HTMLElement, axis: 'v' | 'h') => (event: PointerEvent) => {
    const geometry = shown[axis];
    if (!geometry || event.button !== 0) return;
    event.preventDefault();
    thumb.setPointerCapture(event.pointerId);
    const from = axis === 'v' ? event.clientY : event.clientX;
    const start = axis === 'v' ? element.scrollTop : element.scrollLeft;
    const move = (next: PointerEvent) => {
      const moved = ((axis === 'v' ? next.clientY : next.clientX) - from) * geometry.ratio;
      if (axis === 'v') element.scrollTop = start + moved;
      else element.scrollLeft = start + moved;
    };
    const end = () => {
      thumb.removeEventListener('pointermove', move);
      thumb.removeEventListener('pointerup', end);
      thumb.removeEventListener('pointercancel', end);
    };
    thumb.addEventListener('pointermove', move);
    thumb.addEventListener('pointerup', end);
    thumb.addEventListener('pointercancel', end);
  };
  const dragV = drag(vertical, 'v');
  const dragH = drag(horizontal, 'h');
  vertical.addEventListener('pointerdown', dragV);
  horizontal.addEventListener('pointerdown', dragH);
  vertical.addEventListener('pointerenter', enter);
  horizontal.addEventListener('pointerenter', enter);
  element.addEventListener('scroll', onScroll, { passive: true });
  element.addEventListener('pointerenter', enter);
  element.addEventListener('pointerleave', leave);
  const sizes = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
  sizes?.observe(element);
  for (const child of element.children) sizes?.observe(child);
  const children = new MutationObserver((changes) => {
    for (const change of changes) for (const node of change.addedNodes) if (node instanceof Element) sizes?.observe(node);
    schedule();
  });
  children.observe(element, { childList: true });
  schedule();
  return {
    detach() {
      if (frame !== 0) cancelAnimationFrame(frame);
      if (liveTimer !== null) clearTimeout(liveTimer);
      sizes?.disconnect();
      children.disconnect();
      element.removeEventListener('scroll', onScroll);
      element.removeEventListener('pointerenter', enter);
      element.removeEventListener('pointerleave', leave);
      element.removeAttribute('data-oscroll');
      vertical.remove();
      horizontal.remove();
      if (madeRelative) parent.style.position = '';
    },
  };
}

export function overlayScrollbars(element: HTMLElement): () => void {
  if (!attached.has(element)) {
    const handle = attach(element);
    if (!handle) return () => undefined;
    attached.set(element, handle);
    all.add(element);
  }
  return () => {
    attached.get(element)?.detach();
    attached.delete(element);
    all.delete(element);
  };
}

/** Installed once: every scrolling element gets its thumbs on first sight. */
export function installOverlayScrollbars(): () => void {
  const onSight = (event: Event) => {
    const element = nearestScrollable(event.target);
    if (element && !attached.has(element)) overlayScrollbars(element);
  };
  // Thumbs of elements that left the page go with them.
  const sweep = setInterval(() => {
    for (const element of all) if (!element.isConnected) overlayScrollbars(element)();
  }, 5000);
  document.addEventListener('pointerover', onSight, { capture: true, passive: true });
  document.addEventListener('scroll', onSight, { capture: true, passive: true });
  return () => {
    clearInterval(sweep);
    document.removeEventListener('pointerover', onSight, true);
    document.removeEventListener('scroll', onSight, true);
    for (const element of [...all]) overlayScrollbars(element)();
  };
}
