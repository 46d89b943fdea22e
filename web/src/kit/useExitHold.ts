// Lets a plain popover leave the screen with its opening animation played backwards: when the view
// removes it, a lifeless copy is put back for a moment and removed once the animation ends.
import { useCallback, type Ref } from 'react';
import { useLatest } from '../shared/useLatest';

const PLAYBACK_SHARE = 0.8;
const REMOVE_GRACE_MS = 200;
const MAX_ANCESTORS = 3;
const KEY_FRESH_MS = 1000;
const ROLES_TO_DROP = new Set(['dialog', 'alertdialog', 'menu', 'listbox', 'tooltip']);

let modality: 'указатель' | 'клавиша' = 'указатель';
let lastKeyAt = -Infinity;
let watching = false;
const liveCopies = new Set<{ end(): void }>();

function watchModality(): void {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  const options = { capture: true, passive: true } as const;
  window.addEventListener('keydown', () => {
    modality = 'клавиша';
    lastKeyAt = performance.now();
  }, options);
  for (const event of ['pointerdown', 'wheel']) window.addEventListener(event, () => (modality = 'указатель'), options);
}

export function lastInputWasKey(): boolean {
  return modality === 'клавиша' && performance.now() - lastKeyAt < KEY_FRESH_MS;
}

function reducedMotion(): boolean {
  if (document.documentElement.getAttribute('data-меньше-движения') === '1') return true;
  try {
    return window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
  } catch {
    return false;
  }
}

function durationMs(value: string): number {
  const trimmed = value.trim();
  const number = parseFloat(trimmed);
  if (!Number.isFinite(number)) return 0;
  return trimmed.endsWith('ms') ? number : number * 1000;
}

/** The first finite animation of a node, or null. */
function animationOf(node: Element): { name: string; ms: number } | null {
  const style = getComputedStyle(node);
  const names = style.animationName.split(',');
  const durations = style.animationDuration.split(',');
  const counts = style.animationIterationCount.split(',');
  for (let i = 0; i < names.length; i += 1) {
    const name = names[i].trim();
    if (name === '' || name === 'none') continue;
    const ms = durationMs(durations[i % durations.length] ?? '0s');
    if ((counts[i % counts.length] ?? '1').trim() === 'infinite' || ms <= 0) continue;
    return { name, ms };
  }
  return null;
}

function transparentWrapper(node: Element): boolean {
  const style = getComputedStyle(node);
  if (style.display === 'contents') return true;
  const clear = (value: string) => value === '' || value === 'none' || value === 'transparent' || value === 'rgba(0, 0, 0, 0)';
  return (
    clear(style.backgroundColor) &&
    clear(style.backgroundImage) &&
    clear(style.getPropertyValue('backdrop-filter')) &&
    clear(style.boxShadow)
  );
}

interface Remembered {
  node: Element;
  parent: ParentNode;
  next: Node | null;
}

function hold(element: HTMLElement, scrolls: Map<Element, { top: number; left: number }>): void {
  if (!element.parentNode || reducedMotion() || lastInputWasKey() || document.visibilityState === 'hidden') return;
  const chain: Remembered[] = [];
  let node: Element | null = element;
  for (let depth = 0; node && node.parentNode && depth <= MAX_ANCESTORS; depth += 1) {
    chain.push({ node, parent: node.parentNode, next: node.nextSibling });
    node = node.parentElement;
  }
  const copy = { cancelled: false, end: () => undefined as void };
  const cancel = { end: () => (copy.cancelled = true) };
  liveCopies.add(cancel);
  queueMicrotask(() => {
    liveCopies.delete(cancel);
    if (copy.cancelled || element.isConnected) return;
    let rootIndex = -1;
    chain.forEach((entry, index) => {
      if (!entry.node.isConnected && (entry.parent as Node).isConnected) rootIndex = index;
    });
    if (rootIndex < 0) return;
    const root = chain[rootIndex];
    if (root.node.querySelector('video, iframe, object, embed')) return;
    const parent = root.parent as Node;
    if (root.next && root.next.parentNode === parent) parent.insertBefore(root.node, root.next);
    else parent.appendChild(root.node);

    const nodes = chain.slice(0, rootIndex + 1).map((entry) => entry.node).reverse();
    const animated: { node: HTMLElement; ms: number; name: string }[] = [];
    let positioned = false;
    let ok = element.getClientRects().length > 0 || getComputedStyle(element).display !== 'none';
    for (const item of nodes) {
      if (!ok) break;
      if (!(item instanceof HTMLElement)) {
        ok = false;
        break;
      }
      const style = getComputedStyle(item);
      if (!positioned && style.display !== 'contents') {
        if (style.position !== 'absolute' && style.position !== 'fixed') ok = false;
        positioned = true;
      }
      const animation = animationOf(item);
      if (animation) animated.push({ node: item, ...animation });
      else if (item === element || !transparentWrapper(item)) ok = false;
    }
    if (!ok || !animated.some((entry) => entry.node === element)) {
      (root.node as Element).remove();
      return;
    }

    for (const item of nodes as HTMLElement[]) {
      item.inert = true;
      item.setAttribute('aria-hidden', 'true');
      item.style.pointerEvents = 'none';
      item.setAttribute(item === element ? 'data-уходит' : 'data-уходит-вокруг', '');
    }
    const rootElement = root.node as HTMLElement;
    for (const item of [rootElement, ...rootElement.querySelectorAll('*')]) {
      const role = item.getAttribute('role');
      if (role && ROLES_TO_DROP.has(role)) item.removeAttribute('role');
      item.removeAttribute('aria-modal');
      item.removeAttribute('id');
    }
    let longest = 0;
    let pending = animated.length;
    const finish = () => {
      clearTimeout(timer);
      liveCopies.delete(live);
      rootElement.remove();
    };
    const live = { end: finish };
    for (const { node: item, ms, name } of animated) {
      const played = Math.round(ms * PLAYBACK_SHARE);
      longest = Math.max(longest, played);
      item.style.animation = `${name} ${played}ms var(--ease-ухода-обратно) reverse forwards`;
      item.addEventListener('animationend', (event) => {
        if (event.target !== item) return;
        pending -= 1;
        if (pending <= 0) finish();
      }, { once: true });
    }
    for (const [scrolled, position] of scrolls) {
      scrolled.scrollTop = position.top;
      scrolled.scrollLeft = position.left;
    }
    const timer = setTimeout(finish, longest + REMOVE_GRACE_MS);
    liveCopies.add(live);
  });
}

function assign<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === 'function') ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}

/** A ref callback for the root element of a popover, menu or picker. */
export function useExitHold<T extends HTMLElement>(forwarded?: Ref<T>): (element: T | null) => (() => void) | void {
  const forwardedRef = useLatest(forwarded);
  return useCallback((element: T | null) => {
    assign(forwardedRef.current, element);
    if (!element) return;
    watchModality();
    for (const live of [...liveCopies]) live.end();
    const scrolls = new Map<Element, { top: number; left: number }>();
    const onScroll = (event: Event) => {
      const target = event.target as Element;
      if (target instanceof Element) scrolls.set(target, { top: target.scrollTop, left: target.scrollLeft });
    };
    element.addEventListener('scroll', onScroll, { capture: true, passive: true });
    return () => {
      element.removeEventListener('scroll', onScroll, { capture: true });
      assign(forwardedRef.current, null);
      hold(element, scrolls);
    };
  }, [forwardedRef]);
}
