// The stack of dismissable layers that owns the Escape key, and the stack of focus traps. Every
// window, menu and drawer of the page pushes itself here instead of listening to keys on its own.
export type OnNavigate = 'оставить' | (() => void) | undefined;

interface Layer {
  я: symbol;
  закрыть: () => void;
  приПереходе: OnNavigate;
}

const layers: Layer[] = [];
let listening = false;

function onKeyDown(event: KeyboardEvent): void {
  if (event.key !== 'Escape' || event.isComposing) return;
  const top = layers.at(-1);
  if (!top) return;
  event.stopPropagation();
  event.preventDefault();
  top.закрыть();
}

function listen(): void {
  if (layers.length > 0 && !listening) document.addEventListener('keydown', onKeyDown);
  else if (layers.length === 0 && listening) document.removeEventListener('keydown', onKeyDown);
  listening = layers.length > 0;
}

export type Release = (() => void) & { поднять(): void };

function moveToTop<T>(list: T[], item: T): void {
  const at = list.indexOf(item);
  if (at < 0) return;
  list.splice(at, 1);
  list.push(item);
}

export function pushLayer(закрыть: () => void, options: { приПереходе?: OnNavigate } = {}): Release {
  const layer: Layer = { я: Symbol('слой'), закрыть, приПереходе: options.приПереходе };
  layers.push(layer);
  listen();
  const release = (() => {
    const at = layers.indexOf(layer);
    if (at >= 0) layers.splice(at, 1);
    listen();
  }) as Release;
  release.поднять = () => moveToTop(layers, layer);
  return release;
}

export const openLayerCount = (): number => layers.length;

// A history step and a shortcut in the same turn still run each layer's handler once.
let ranThisTurn = new Set<symbol>();
let clearing = false;

/** Runs the navigation handler of every layer, topmost first; returns how many ran. */
export function closeOnNavigation(): number {
  if (!clearing) {
    clearing = true;
    queueMicrotask(() => {
      ranThisTurn = new Set();
      clearing = false;
    });
  }
  let ran = 0;
  for (const layer of [...layers].reverse()) {
    if (ranThisTurn.has(layer.я) || layer.приПереходе === 'оставить') continue;
    ranThisTurn.add(layer.я);
    ran += 1;
    if (typeof layer.приПереходе === 'function') layer.приПереходе();
    else layer.закрыть();
  }
  return ran;
}

// Focus traps: only the topmost acts.
const traps: symbol[] = [];
const containers = new Map<symbol, () => HTMLElement | null>();
let trapping = false;

const FOCUSABLE = 'a[href],button,input,textarea,select,[tabindex]';

export function focusableIn(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) =>
      !(element as HTMLButtonElement).disabled &&
      element.tabIndex >= 0 &&
      !element.closest('[inert],[hidden],[aria-hidden="true"]'),
  );
}

export const inPopoverLayer = (element: Element | null): boolean => !!element?.closest('[data-popover-layer="true"]');

function onTab(event: KeyboardEvent): void {
  if (event.key !== 'Tab') return;
  const top = traps.at(-1);
  const container = top ? containers.get(top)?.() : null;
  if (!container) return;
  const items = focusableIn(container);
  if (items.length === 0) return;
  const active = document.activeElement as HTMLElement | null;
  if (active && !container.contains(active) && inPopoverLayer(active)) return;
  const first = items[0];
  const last = items[items.length - 1];
  const inside = !!active && container.contains(active);
  if (!inside) {
    event.preventDefault();
    (event.shiftKey ? last : first).focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  } else if (event.shiftKey && active === first) {
    event.preventDefault();
    last.focus();
  }
}

function trapListen(): void {
  if (traps.length > 0 && !trapping) document.addEventListener('keydown', onTab);
  else if (traps.length === 0 && trapping) document.removeEventListener('keydown', onTab);
  trapping = traps.length > 0;
}

export type TrapRelease = Release & { isTop(): boolean };

export function pushFocusTrap(container: () => HTMLElement | null): TrapRelease {
  const я = Symbol('ловушка');
  traps.push(я);
  containers.set(я, container);
  trapListen();
  const release = (() => {
    const at = traps.indexOf(я);
    if (at >= 0) traps.splice(at, 1);
    containers.delete(я);
    trapListen();
  }) as TrapRelease;
  release.isTop = () => traps.at(-1) === я;
  release.поднять = () => moveToTop(traps, я);
  return release;
}

/** Whether the target sits in a popover layer that opened after the given one (later in the page). */
export function inLaterPopover(layer: Element, target: Element | null): boolean {
  const other = target?.closest('[data-popover-layer="true"]');
  return !!other && other !== layer && !!(layer.compareDocumentPosition(other) & Node.DOCUMENT_POSITION_FOLLOWING);
}
