// The list of people of a picker: one row in the tab order at a time, arrow, page and Home/End keys,
// and above 24 rows a windowed list that always keeps the focused row rendered.
import { defaultRangeExtractor, useVirtualizer, type Range } from '@tanstack/react-virtual';
import { createContext, useCallback, useId, useRef, useState, type KeyboardEvent, type ReactNode, type RefObject } from 'react';

const WINDOWED_FROM = 24;
const ROW_PX = 52;
const OVERSCAN = 8;
const FOCUS_WAIT_MS = 1000;

export interface PersonListProps<T> {
  элементы: readonly T[];
  строка: (item: T, index: number) => ReactNode;
  /** The scrolling element; the chips field above keeps it steady. */
  прокрутка?: RefObject<HTMLDivElement | null>;
  пусто?: ReactNode;
  имя: string;
}

export interface RowPlace {
  index: number;
  tabbable: boolean;
  focused: (index: number) => void;
}

export const RowPlaceContext = createContext<RowPlace | null>(null);

const rowAt = (list: HTMLElement | null, index: number) => list?.querySelector<HTMLElement>(`[role="option"][data-index="${index}"]`) ?? null;

export function PersonList<T>({ элементы, строка, прокрутка, пусто = null, имя }: PersonListProps<T>) {
  const own = useRef<HTMLDivElement>(null);
  const scroller = прокрутка ?? own;
  const id = useId();
  const [current, setCurrent] = useState(0);
  const tabbable = Math.min(current, Math.max(0, элементы.length - 1));
  const windowed = элементы.length > WINDOWED_FROM;
  const extractor = useCallback((range: Range) => [...new Set([...defaultRangeExtractor(range), tabbable])].sort((a, b) => a - b), [tabbable]);
  // eslint-disable-next-line react-hooks/incompatible-library -- the component is left unmemoized; the virtualizer re-renders it itself
  const virtualizer = useVirtualizer({
    count: элементы.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_PX,
    overscan: OVERSCAN,
    rangeExtractor: extractor,
    enabled: windowed,
  });

  const moveTo = (index: number) => {
    setCurrent(index);
    const list = scroller.current;
    const shown = rowAt(list, index);
    if (shown) {
      shown.focus();
      shown.scrollIntoView({ block: 'nearest' });
      return;
    }
    virtualizer.scrollToIndex(index, { align: 'auto' });
    const until = performance.now() + FOCUS_WAIT_MS;
    const wait = () => {
      const row = rowAt(scroller.current, index);
      if (row) row.focus();
      else if (performance.now() < until) requestAnimationFrame(wait);
    };
    requestAnimationFrame(wait);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const from = Number((event.target as HTMLElement).closest('[role="option"]')?.getAttribute('data-index'));
    if (!Number.isInteger(from) || элементы.length === 0) return;
    const last = элементы.length - 1;
    const page = Math.max(1, Math.floor((scroller.current?.clientHeight ?? 0) / ROW_PX));
    const targets: Record<string, number> = {
      ArrowDown: Math.min(last, from + 1),
      ArrowUp: from - 1,
      PageDown: Math.min(last, from + page),
      PageUp: Math.max(0, from - page),
      Home: 0,
      End: last,
    };
    const next = targets[event.key];
    if (next === undefined) return;
    event.preventDefault();
    if (next < 0) {
      [...document.querySelectorAll<HTMLElement>('[aria-controls]')].find((element) => element.getAttribute('aria-controls') === id)?.focus();
      return;
    }
    moveTo(next);
  };

  const place = (index: number): RowPlace => ({ index, tabbable: index === tabbable, focused: setCurrent });
  return (
    <div ref={scroller} id={id} className="person-list" role="listbox" aria-label={имя} aria-multiselectable="true" onKeyDown={onKeyDown}>
      {элементы.length === 0 ? пусто : null}
      {windowed ? (
        <div className="person-list-window" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => (
            <div key={item.key} className="person-list-slot" style={{ transform: `translateY(${item.start}px)` }}>
              <RowPlaceContext.Provider value={place(item.index)}>{строка(элементы[item.index], item.index)}</RowPlaceContext.Provider>
            </div>
          ))}
        </div>
      ) : (
        элементы.map((item, index) => (
          <RowPlaceContext.Provider key={index} value={place(index)}>
            {строка(item, index)}
          </RowPlaceContext.Provider>
        ))
      )}
    </div>
  );
}
