// The headings of a settings page as anchors: their ids, and which one the reader is at.
export const ANCHOR_HEADINGS = 'h3.set-h, h3.set-section-title';

export interface Anchor {
  id: string;
  подпись: string;
  подстраницы: string[];
}

/** Gives every heading without an id the smallest free `set-anchor-{i}` and lists them. */
export function collectAnchors(page: HTMLElement): Anchor[] {
  const headings = [...page.querySelectorAll<HTMLElement>(ANCHOR_HEADINGS)];
  const taken = new Set(headings.map((heading) => heading.id).filter(Boolean));
  let free = 0;
  return headings.map((heading) => {
    if (!heading.id) {
      while (taken.has(`set-anchor-${free}`) || page.ownerDocument.getElementById(`set-anchor-${free}`)) free += 1;
      heading.id = `set-anchor-${free}`;
      taken.add(heading.id);
    }
    const подстраницы = (heading.dataset.подстраницы ?? '').split(/\s+/).filter(Boolean);
    return { id: heading.id, подпись: (heading.textContent ?? '').trim(), подстраницы };
  });
}

/**
 * The current anchor for a scroll position: the last heading whose top lies at or above a reading
 * line that slides from the top of the view to its bottom over the last screen of scrolling.
 * `tops` are the headings' offsets from the top of the scrolled content.
 */
export function currentAnchor(tops: readonly number[], scrollTop: number, scrollHeight: number, clientHeight: number): number {
  if (tops.length === 0) return -1;
  const range = scrollHeight - clientHeight;
  if (range <= 0) return 0;
  const start = Math.max(0, range - clientHeight);
  const share = range > start ? Math.min(1, Math.max(0, (scrollTop - start) / (range - start))) : 1;
  const line = scrollTop + share * clientHeight;
  let current = 0;
  tops.forEach((top, index) => {
    if (top <= line) current = index;
  });
  return current;
}
