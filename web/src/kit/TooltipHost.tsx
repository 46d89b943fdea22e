// The page's one tooltip, for every element with `data-tip`: after a short hover, at once after
// another tip closed, at once on keyboard focus; never over an open menu or dialog.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { claimTip, releaseTip } from './tipExclusive';
import { placeTooltip, type Box, type Side } from './tooltipPlacement';
import './kit.css';

const HOVER_MS = 320;
const RAIL_MS = 60;
const WARM_MS = 300;
const WATCH_MS = 200;

interface Shown {
  element: HTMLElement;
  label: string;
  sub: string | null;
  side: Side;
  rail: boolean;
}

const read = (element: HTMLElement): Shown | null => {
  const label = element.getAttribute('data-tip');
  if (!label) return null;
  const side = (element.getAttribute('data-tip-side') as Side | null) ?? 'top';
  return { element, label, sub: element.getAttribute('data-tip-sub'), side, rail: element.getAttribute('data-tip-variant') === 'rail' };
};

const blocked = (element: HTMLElement) =>
  element.getAttribute('aria-expanded') === 'true' || element.hasAttribute('data-popover-trigger') || !!element.closest('[inert],[hidden],[aria-hidden="true"]');

const openLayers = (): Box[] =>
  [...document.querySelectorAll<HTMLElement>('[role="menu"],[role="listbox"],[role="dialog"],[role="alertdialog"],[data-popover-layer="true"]')].map((layer) => layer.getBoundingClientRect());

export function TooltipHost() {
  const [shown, setShown] = useState<Shown | null>(null);
  const [place, setPlace] = useState<{ side: Side; box: Box } | null>(null);
  const tip = useRef<HTMLDivElement>(null);
  const closedAt = useRef(-Infinity);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    let current: HTMLElement | null = null;
    // Runs only while an element is current, so an idle page has no wake-ups from it.
    let watchdog: ReturnType<typeof setInterval> | null = null;
    const hide = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      if (watchdog !== null) clearInterval(watchdog);
      watchdog = null;
      if (current) closedAt.current = performance.now();
      current = null;
      setShown(null);
    };
    const watch = () => {
      if (!current) return;
      if (!current.isConnected || blocked(current) || (!current.matches(':hover') && !current.matches(':focus-visible'))) return hide();
      const next = read(current);
      setShown((previous) => (previous && next && (previous.label !== next.label || previous.sub !== next.sub) ? next : previous));
    };
    const show = (element: HTMLElement, instant: boolean) => {
      if (timer !== null) clearTimeout(timer);
      const next = read(element);
      if (!next || blocked(element)) return hide();
      current = element;
      watchdog ??= setInterval(watch, WATCH_MS);
      const wait = instant || performance.now() - closedAt.current < WARM_MS ? 0 : next.rail ? RAIL_MS : HOVER_MS;
      timer = setTimeout(() => {
        if (current !== element) return;
        claimTip('подсказка', hide);
        setShown(read(element));
      }, wait);
    };
    const onOver = (event: PointerEvent) => {
      if (event.pointerType === 'touch') return;
      const element = (event.target as Element | null)?.closest?.<HTMLElement>('[data-tip]') ?? null;
      if (element === current) return;
      if (!element) return hide();
      show(element, false);
    };
    const onFocus = (event: FocusEvent) => {
      const element = (event.target as Element | null)?.closest?.<HTMLElement>('[data-tip]');
      if (element && element.matches(':focus-visible')) show(element, true);
    };
    document.addEventListener('pointerover', onOver, true);
    document.addEventListener('focusin', onFocus, true);
    document.addEventListener('focusout', hide, true);
    document.addEventListener('pointerdown', hide, true);
    window.addEventListener('scroll', hide, true);
    return () => {
      releaseTip('подсказка', hide);
      if (watchdog !== null) clearInterval(watchdog);
      if (timer !== null) clearTimeout(timer);
      document.removeEventListener('pointerover', onOver, true);
      document.removeEventListener('focusin', onFocus, true);
      document.removeEventListener('focusout', hide, true);
      document.removeEventListener('pointerdown', hide, true);
      window.removeEventListener('scroll', hide, true);
    };
  }, []);

  useLayoutEffect(() => {
    if (!shown || !tip.current) return setPlace(null);
    const size = { width: tip.current.offsetWidth, height: tip.current.offsetHeight };
    setPlace(placeTooltip(shown.element.getBoundingClientRect(), size, shown.side, shown.rail, { width: window.innerWidth, height: window.innerHeight }, openLayers()));
  }, [shown]);

  if (!shown) return null;
  return createPortal(
    <div
      ref={tip}
      className="tooltip"
      role="tooltip"
      data-side={place?.side}
      data-variant={shown.rail ? 'rail' : undefined}
      style={{ left: place?.box.left ?? 0, top: place?.box.top ?? 0, visibility: place ? 'visible' : 'hidden' }}
    >
      <span className="tooltip-label">{shown.label}</span>
      {shown.sub ? <span className="tooltip-sub">{shown.sub}</span> : null}
    </div>,
    document.body,
  );
}
