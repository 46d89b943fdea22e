// "НОВОЕ" at the rail's top or bottom edge while an entry with unread messages lies out of sight;
// a click brings the nearest such entry to the middle.
import { useEffect, useState, type RefObject } from 'react';
import { reducedMotion } from '../../../kit/motion';
import { watchScrolledList } from '../../../window/watchScrolledList';

type Side = 'above' | 'below' | null;
const UNREAD = '[data-unread="true"]';

function hiddenSide(scroller: HTMLElement): { side: Side; target: HTMLElement | null } {
  const box = scroller.getBoundingClientRect();
  let above: HTMLElement | null = null;
  let below: HTMLElement | null = null;
  for (const element of scroller.querySelectorAll<HTMLElement>(UNREAD)) {
    if (element.closest('[inert],[hidden]')) continue;
    const rect = element.getBoundingClientRect();
    if (rect.bottom <= box.top) above = element;
    else if (rect.top >= box.bottom && !below) below = element;
  }
  if (above) return { side: 'above', target: above };
  if (below) return { side: 'below', target: below };
  return { side: null, target: null };
}

export function NewMessagesPill({ scroller }: { scroller: RefObject<HTMLElement | null> }) {
  const [side, setSide] = useState<Side>(null);
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    return watchScrolledList(element, ['data-unread', 'hidden'], () => setSide(hiddenSide(element).side));
  }, [scroller]);
  if (side === null) return null;
  const onClick = () => {
    const element = scroller.current;
    const { target } = element ? hiddenSide(element) : { target: null };
    target?.scrollIntoView({ block: 'center', behavior: reducedMotion() ? 'auto' : 'smooth' });
  };
  return (
    <button type="button" className="rail-pill" data-side={side} aria-label={side === 'above' ? 'Новые сообщения выше' : 'Новые сообщения ниже'} onClick={onClick}>
      НОВОЕ
    </button>
  );
}
