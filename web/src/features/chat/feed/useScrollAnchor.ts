// Keeping the reader's place while rows arrive above: the row at the top edge is noted before a
// load and held at the same distance from the edge, frame by frame, until the heights settle.
import type { Virtualizer } from '@tanstack/react-virtual';
import { useCallback, useRef, type RefObject } from 'react';
import type { Message } from '../../../store';

const ANCHOR_STABLE_FRAMES = 3;
const ANCHOR_FRAME_LIMIT = 24;

export interface Anchor {
  id: string;
  edge: 'top' | 'bottom';
  distance: number;
}

interface AnchorInputs {
  scroller: RefObject<HTMLDivElement | null>;
  jumpTarget: RefObject<string | null>;
  messagesRef: RefObject<readonly Message[]>;
  scrollToTop: (top: number) => void;
  virtualizer: Virtualizer<HTMLDivElement, Element>;
}

export function useScrollAnchor({ scroller, jumpTarget, messagesRef, scrollToTop, virtualizer }: AnchorInputs) {
  const anchor = useRef<Anchor | null>(null);

  const captureAnchor = useCallback((): Anchor | null => {
    const element = scroller.current;
    if (!element) return null;
    const top = element.getBoundingClientRect().top;
    const rows = [...element.querySelectorAll<HTMLElement>('.chat-vrow[data-anchor-id]')].sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index));
    if (jumpTarget.current) {
      const row = rows.find((item) => item.dataset.anchorId === jumpTarget.current);
      if (row) return { id: jumpTarget.current, edge: 'top', distance: row.getBoundingClientRect().top - top };
    }
    const firm = rows.find((row) => row.dataset.anchorVolatile !== '1' && row.getBoundingClientRect().bottom > top);
    if (firm) return { id: firm.dataset.anchorId!, edge: 'top', distance: firm.getBoundingClientRect().top - top };
    const volatile = rows.find((row) => row.getBoundingClientRect().bottom > top);
    return volatile ? { id: volatile.dataset.anchorId!, edge: 'bottom', distance: volatile.getBoundingClientRect().bottom - top } : null;
  }, [scroller, jumpTarget]);

  const restoreAnchor = useCallback(
    (kept: Anchor) => {
      let frames = 0;
      let stable = 0;
      let lastHeight = -1;
      const step = () => {
        const element = scroller.current;
        if (!element || anchor.current !== kept) return;
        frames += 1;
        const row = element.querySelector<HTMLElement>(`.chat-vrow[data-anchor-id="${CSS.escape(kept.id)}"]`);
        if (row) {
          const box = row.getBoundingClientRect();
          const edge = kept.edge === 'top' ? box.top : box.bottom;
          const delta = edge - element.getBoundingClientRect().top - kept.distance;
          if (Math.abs(delta) >= 1) scrollToTop(element.scrollTop + delta);
        } else {
          const index = messagesRef.current.findIndex((message) => message.id === kept.id) + 1;
          const offset = index > 0 ? virtualizer.getOffsetForIndex(index, 'start') : undefined;
          if (offset) scrollToTop(offset[0] - kept.distance);
        }
        stable = element.scrollHeight === lastHeight ? stable + 1 : 0;
        lastHeight = element.scrollHeight;
        if (stable >= ANCHOR_STABLE_FRAMES || frames >= ANCHOR_FRAME_LIMIT) {
          anchor.current = null;
          return;
        }
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    },
    [scroller, messagesRef, scrollToTop, virtualizer],
  );

  return { anchor, captureAnchor, restoreAnchor };
}
