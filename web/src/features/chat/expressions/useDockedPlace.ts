// The place of a picker docked to a composer element, measured again when the window changes size
// (at most every 100 ms), so that it follows a narrowed or rotated window.
import { useEffect, useState } from 'react';
import { dockedPlacement } from './dockedPlacement';
import { PICKER_BOX } from './pickerBox';

export function useDockedPlace(anchor: HTMLElement | null, align: 'left' | 'right' = 'right'): { left: number; top: number } {
  const [, setTick] = useState(0);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const onResize = () => {
      timer ??= setTimeout(() => ((timer = null), setTick((n) => n + 1)), 100);
    };
    window.addEventListener('resize', onResize);
    return () => {
      window.removeEventListener('resize', onResize);
      if (timer) clearTimeout(timer);
    };
  }, []);
  const rect = anchor?.getBoundingClientRect() ?? { left: window.innerWidth, top: window.innerHeight, width: 0, height: 0 };
  return dockedPlacement({ left: rect.left, top: rect.top, width: rect.width, height: rect.height }, PICKER_BOX, { width: window.innerWidth, height: window.innerHeight }, align);
}
