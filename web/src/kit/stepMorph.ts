// The morph between two steps of a window: a still copy of the old step slides out while the new
// one slides in, and the card eases from the old size to the new.
import { reducedMotion } from './motion';

export interface StepSnapshot {
  clone: HTMLElement;
  height: number;
  width: number;
  scrollTop: number;
}

const EASE = 'cubic-bezier(0.32, 0.72, 0, 1)';

/** A copy of the card as it stands, with its fields' values and without anything that could be found or focused. */
export function snapshotStep(card: HTMLElement): StepSnapshot | null {
  try {
    const clone = card.cloneNode(true) as HTMLElement;
    const fields = card.querySelectorAll<HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement>('input,textarea,select');
    clone.querySelectorAll<HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement>('input,textarea,select').forEach((copy, index) => {
      const field = fields[index];
      if (!field) return;
      if (copy instanceof HTMLInputElement && field instanceof HTMLInputElement && (field.type === 'checkbox' || field.type === 'radio')) copy.checked = field.checked;
      else copy.value = field.value;
    });
    clone.querySelectorAll('.modal-ghost,.modal-close,[aria-live],[role="status"],[role="alert"]').forEach((node) => node.remove());
    for (const node of [clone, ...clone.querySelectorAll('*')]) {
      for (const name of ['id', 'name', 'role', 'aria-modal', 'autofocus', 'aria-labelledby', 'aria-describedby']) node.removeAttribute(name);
    }
    clone.className = 'modal-ghost';
    clone.setAttribute('inert', '');
    clone.setAttribute('aria-hidden', 'true');
    const body = card.querySelector<HTMLElement>('.modal-body');
    return { clone, height: card.offsetHeight, width: card.offsetWidth, scrollTop: body?.scrollTop ?? 0 };
  } catch {
    return null;
  }
}

let running: { card: HTMLElement; stop: () => void } | null = null;

export function playStepMorph(card: HTMLElement, before: StepSnapshot, forward: boolean): void {
  if (running) running.stop();
  if (typeof card.animate !== 'function') return;
  const reduced = reducedMotion();
  const duration = reduced ? 140 : 340;
  const easing = reduced ? 'ease-out' : EASE;
  const shift = (sign: number) => `${sign * before.width}px`;
  const incoming = [...card.children].filter((child) => !child.classList.contains('sr-only') && !child.classList.contains('modal-ghost'));
  const heads = incoming.flatMap((child) => (child.classList.contains('modal-head') ? [...child.children].filter((node) => !node.classList.contains('modal-close')) : [child]));
  before.clone.style.cssText = `position:absolute;top:0;left:50%;width:${before.width}px;height:${before.height}px;margin-left:${-before.width / 2}px;pointer-events:none`;
  const ghostBody = before.clone.querySelector<HTMLElement>('.modal-body');
  card.setAttribute('data-листается', '');
  card.append(before.clone);
  if (ghostBody) ghostBody.scrollTop = before.scrollTop;
  const animations: Animation[] = [];
  const out = reduced ? [{ opacity: 1 }, { opacity: 0 }] : [{ transform: 'translateX(0)', opacity: 1 }, { transform: `translateX(${shift(forward ? -1 : 1)})`, opacity: 0 }];
  const into = reduced ? [{ opacity: 0 }, { opacity: 1 }] : [{ transform: `translateX(${shift(forward ? 1 : -1)})`, opacity: 0 }, { transform: 'translateX(0)', opacity: 1 }];
  const ghost = before.clone.animate(out, { duration, easing, fill: 'forwards' });
  animations.push(ghost);
  for (const node of heads) animations.push((node as HTMLElement).animate(into, { duration, easing }));
  const height = card.offsetHeight;
  const width = card.offsetWidth;
  if (Math.abs(height - before.height) > 1) animations.push(card.animate([{ height: `${before.height}px` }, { height: `${height}px` }], { duration, easing }));
  if (Math.abs(width - before.width) > 1) animations.push(card.animate([{ width: `${before.width}px` }, { width: `${width}px` }], { duration, easing }));
  const stop = () => {
    animations.forEach((animation) => animation.cancel());
    before.clone.remove();
    card.removeAttribute('data-листается');
    if (running?.card === card) running = null;
  };
  running = { card, stop };
  ghost.onfinish = stop;
}

/** After a step change: the marked field, else the first field or button of the body, else the primary button. */
export function focusAfterStep(card: HTMLElement): void {
  const active = document.activeElement;
  if (active && active !== document.body && card.contains(active) && !active.closest('.modal-ghost')) return;
  const body = card.querySelector<HTMLElement>('.modal-body');
  const target =
    body?.querySelector<HTMLElement>('[data-фокус-шага]') ??
    body?.querySelector<HTMLElement>('input:not([disabled]),textarea:not([disabled]),select:not([disabled]),button:not([disabled])') ??
    card.querySelector<HTMLElement>('.modal-foot .primary:not(:disabled)');
  target?.focus();
}
