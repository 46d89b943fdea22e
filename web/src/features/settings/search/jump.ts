// Landing on a hit in the page: find its element (waiting a while for a late one), scroll, flash
// and focus it.
import { harvestPage } from './harvest';
import type { SearchRecord } from './records';

export const JUMP_WAIT_MS = 1500;
export const FLASH_MS = 2300;
const CONTROLS = "button, input, select, textarea, [role='switch'], [tabindex='0']";

/** The element of the record on the page now: same kind and label, its `номер`-th or the first. */
export function findHitElement(root: HTMLElement, record: SearchRecord): HTMLElement | null {
  const same = harvestPage(root, record.раздел).filter((item) => item.запись.вид === record.вид && item.запись.подпись === record.подпись && !item.element.closest('[inert]'));
  return (same.find((item) => item.запись.номер === record.номер) ?? same[0])?.element ?? null;
}

/** Resolves with the element once it is there, or null after the wait; `cancel` stops watching. */
export function waitForHit(root: HTMLElement, record: SearchRecord, waitMs = JUMP_WAIT_MS): { done: Promise<HTMLElement | null>; cancel(): void } {
  let cancel = () => undefined as void;
  const done = new Promise<HTMLElement | null>((resolve) => {
    const now = findHitElement(root, record);
    if (now) return resolve(now);
    const finish = (element: HTMLElement | null) => {
      watcher.disconnect();
      clearTimeout(timer);
      resolve(element);
    };
    const watcher = new MutationObserver(() => {
      const element = findHitElement(root, record);
      if (element) finish(element);
    });
    watcher.observe(root, { childList: true, subtree: true, attributes: true, attributeFilter: ['inert'] });
    const timer = setTimeout(() => finish(null), waitMs);
    cancel = () => {
      watcher.disconnect();
      clearTimeout(timer);
    };
  });
  return { done, cancel: () => cancel() };
}

const flashTimers = new WeakMap<HTMLElement, ReturnType<typeof setTimeout>>();

/** Marks the element found for a while; a repeat starts the while again. */
export function flash(element: HTMLElement): void {
  const running = flashTimers.get(element);
  if (running) clearTimeout(running);
  element.removeAttribute('data-найдено');
  void element.offsetWidth;
  element.setAttribute('data-найдено', '');
  flashTimers.set(
    element,
    setTimeout(() => {
      element.removeAttribute('data-найдено');
      flashTimers.delete(element);
    }, FLASH_MS),
  );
}

const visible = (control: HTMLElement) => (typeof control.checkVisibility === 'function' ? control.checkVisibility() : true);
const usable = (control: HTMLElement) => !control.matches(':disabled') && control.getAttribute('aria-disabled') !== 'true' && !control.closest('[hidden], [inert]') && visible(control);

/** Focus for a landed hit: a setting's first usable control, else the element itself. */
export function focusHit(element: HTMLElement, kind: SearchRecord['вид']): void {
  const control = kind === 'настройка' ? [...element.querySelectorAll<HTMLElement>(CONTROLS)].find(usable) : undefined;
  const target = control ?? element;
  if (!control && !target.hasAttribute('tabindex')) target.tabIndex = -1;
  target.focus({ preventScroll: true });
}

/** Scrolls a heading to the top of the scroller (a group head's card: the head above it), anything else to the middle. */
export function scrollToHit(scroller: HTMLElement, element: HTMLElement, kind: SearchRecord['вид']): void {
  const box = scroller.getBoundingClientRect();
  if (kind === 'подраздел') {
    const head = element.previousElementSibling?.matches('.set-grouphead') ? (element.previousElementSibling as HTMLElement) : element;
    scroller.scrollTop += head.getBoundingClientRect().top - box.top;
    return;
  }
  const own = element.getBoundingClientRect();
  scroller.scrollTop += own.top - box.top - (box.height - own.height) / 2;
}
