// In-app toasts: identical toasts merge with a repeat count; the three most recent others stay.
import { setView } from './setView';
import type { Toast } from '../core/types';

type Target = Toast['target'];
const sameTarget = (a: Target, b: Target) =>
  a === b || (!!a && !!b && (a.kind === 'dm' ? b.kind === 'dm' && a.dmId === b.dmId : b.kind === 'guild' && a.guildId === b.guildId && a.channelId === b.channelId));

type Heading = Pick<Toast, 'вид' | 'authorName' | 'where' | 'target'>;
/** Whether two toasts agree on all the merge rule compares but the body. */
export const sameHeading = (a: Heading, b: Heading): boolean =>
  a.вид === b.вид && a.authorName === b.authorName && (a.where ?? '') === (b.where ?? '') && sameTarget(a.target, b.target);

const same = (a: Toast, b: Toast) => a.id === b.id || (sameHeading(a, b) && a.preview === b.preview);

/** The toast list once `toast` is raised. */
function toastsWith(toasts: readonly Toast[], toast: Toast): Toast[] {
  const match = toasts.find((item) => same(item, toast));
  // Assigned rather than spread: a key added to a spread copy gives every toast a shape of its own.
  // A first toast that counts itself is kept as it is, so a preview made on first read stays unmade.
  const merged: Toast = match
    ? Object.assign({}, toast, { id: match.id, повторов: (match.повторов ?? 1) + 1 })
    : toast.повторов === undefined
      ? Object.assign({}, toast, { повторов: 1 })
      : toast;
  // The three most recent others, then the new one, gathered in one pass from the newest end.
  const kept: Toast[] = [];
  for (let i = toasts.length - 1; i >= 0 && kept.length < 3; i -= 1) if (toasts[i] !== match) kept.push(toasts[i]);
  kept.reverse();
  kept.push(merged);
  return kept;
}

export function showToast(toast: Toast): void {
  setView((state) => ({ toasts: toastsWith(state.toasts, toast) }));
}

/** The toasts of `id` take `change`. */
export function reviseToast(id: string, change: (toast: Toast) => Toast): void {
  setView((state) => ({ toasts: state.toasts.map((toast) => (toast.id === id ? change(toast) : toast)) }));
}

export function dismissToast(id: string): void {
  setView((state) => ({ toasts: state.toasts.filter((toast) => toast.id !== id) }));
}

/** A service toast of the store: {вид "служебное", id, title, body}. */
export function serviceToast(id: string, title: string, body: string, extra: Partial<Toast> = {}): void {
  showToast({ вид: 'служебное', id, authorName: title, preview: body, ...extra });
}
