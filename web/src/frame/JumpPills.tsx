// Pills at the edges of the sidebar's scroll area that point to unread and mentioned rows outside its
// visible part; a click brings the nearest such row to the middle.
import { useEffect, useState, type RefObject } from 'react';
import { reducedMotion } from '../kit/motion';
import './jumpPills.css';

type Side = 'above' | 'below';
type Kind = 'упоминания' | 'непрочитанные';
const WORDS: Record<Kind, string> = { упоминания: 'Новые упоминания', непрочитанные: 'Новые непрочитанные' };
const SIDE_WORDS: Record<Side, string> = { above: 'выше', below: 'ниже' };
export const ROWS_IN_PLACE = 'quoval:строки-на-месте';

interface Hidden {
  element: HTMLElement;
  side: Side;
  mentioned: boolean;
}

export function JumpPills({ area }: { area: RefObject<HTMLElement | null> }) {
  const [hidden, setHidden] = useState<Hidden[]>([]);
  useEffect(() => {
    const root = area.current;
    if (!root) return;
    const visible = new Map<Element, boolean>();
    let frame = 0;
    const recount = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        const box = root.getBoundingClientRect();
        const list: Hidden[] = [];
        for (const [element, seen] of visible) {
          if (seen || !element.isConnected) continue;
          const rect = element.getBoundingClientRect();
          list.push({ element: element as HTMLElement, side: rect.bottom <= box.top + box.height / 2 ? 'above' : 'below', mentioned: element.getAttribute('data-mentioned') === 'true' });
        }
        setHidden(list);
      });
    };
    let observer: IntersectionObserver | null = null;
    const watch = () => {
      observer?.disconnect();
      visible.clear();
      const style = getComputedStyle(root);
      const margin = `-${parseFloat(style.scrollPaddingTop) || 0}px 0px -${parseFloat(style.scrollPaddingBottom) || 0}px 0px`;
      observer = new IntersectionObserver(
        (entries) => {
          for (const entry of entries) visible.set(entry.target, entry.isIntersecting);
          recount();
        },
        { root, rootMargin: margin },
      );
      for (const element of root.querySelectorAll('[data-unread="true"]')) {
        visible.set(element, false);
        observer.observe(element);
      }
      recount();
    };
    watch();
    const changes = new MutationObserver(watch);
    changes.observe(root, { subtree: true, childList: true, attributeFilter: ['data-unread', 'data-mentioned'] });
    window.addEventListener(ROWS_IN_PLACE, watch);
    window.addEventListener('resize', watch);
    return () => {
      cancelAnimationFrame(frame);
      observer?.disconnect();
      changes.disconnect();
      window.removeEventListener(ROWS_IN_PLACE, watch);
      window.removeEventListener('resize', watch);
    };
  }, [area]);

  const pill = (side: Side) => {
    const rows = hidden.filter((entry) => entry.side === side);
    if (rows.length === 0) return null;
    const kind: Kind = rows.some((entry) => entry.mentioned) ? 'упоминания' : 'непрочитанные';
    const candidates = rows.filter((entry) => kind === 'непрочитанные' || entry.mentioned);
    const nearest = side === 'above' ? candidates.at(-1) : candidates[0];
    return (
      <button
        type="button"
        className="jump-pill"
        data-side={side}
        data-kind={kind}
        aria-label={`${WORDS[kind]} ${SIDE_WORDS[side]}`}
        onClick={() => nearest?.element.scrollIntoView({ block: 'center', behavior: reducedMotion() ? 'instant' : 'smooth' })}
      >
        {WORDS[kind]}
      </button>
    );
  };
  return (
    <>
      {pill('above')}
      {pill('below')}
    </>
  );
}
