// A picker closes on a press outside it and on Escape (the frame's close signal), and hands the
// focus back to what had it before, when that is still usable.
import { useEffect, type RefObject } from 'react';
import { pushLayer } from '../../../kit/layers';

export function usePickerClosing(box: RefObject<HTMLElement | null>, onClose: () => void, keep?: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const release = pushLayer(onClose);
    const outside = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!box.current?.contains(target) && !keep?.current?.contains(target)) onClose();
    };
    const timer = setTimeout(() => window.addEventListener('pointerdown', outside, true));
    return () => {
      release();
      clearTimeout(timer);
      window.removeEventListener('pointerdown', outside, true);
      if (before?.isConnected && !before.matches(':disabled')) before.focus();
    };
  }, [box, onClose, keep]);
}
