// The size of a call view's grid element, measured while the view is active.
import { useLayoutEffect, useState } from 'react';
import { DEFAULT_STAGE, nextStageSize } from './callGrid';

/** The grid element's size, kept through growths under 8 px. */
export function useStageSize(grid: React.RefObject<HTMLDivElement | null>, active: boolean, initial: { width: number; height: number } = DEFAULT_STAGE) {
  const [size, setSize] = useState(initial);
  useLayoutEffect(() => {
    const element = grid.current;
    if (!active || !element) return;
    const observer = new ResizeObserver(([entry]) => {
      const { width, height } = entry.contentRect;
      if (width > 0 && height > 0) setSize((kept) => nextStageSize(kept, { width, height }));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [grid, active]);
  return size;
}
