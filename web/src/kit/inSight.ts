// Whether a control can be seen: at least half of its height and some of its width lie inside the
// window and inside every ancestor that scrolls or clips. The body's overflow belongs to the window,
// which is already cut, so the walk stops below it: a body of no height clips nothing.
const CLIPS = /(auto|scroll|hidden|clip)/;

interface Span {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const cut = (a: Span, b: Span): Span => ({ left: Math.max(a.left, b.left), top: Math.max(a.top, b.top), right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom) });

export function buttonInSight(element: HTMLElement): boolean {
  const own = element.getBoundingClientRect();
  let seen: Span = cut(own, { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight });
  for (let parent = element.parentElement; parent && parent !== document.body && seen.right > seen.left; parent = parent.parentElement) {
    const style = getComputedStyle(parent);
    if (CLIPS.test(style.overflowX) || CLIPS.test(style.overflowY)) seen = cut(seen, parent.getBoundingClientRect());
  }
  return seen.right > seen.left && seen.bottom - seen.top >= own.height / 2 && own.height > 0;
}
