// The screen control of a wide call surface: the share rule, and the quality picker it opens by the
// control, so a browser share starts with the quality the user chose.
import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useShallow } from 'zustand/react/shallow';
import { dropdownPlacement, rectOf, type Rect } from '../../kit/placement';
import { screenQualityOf, useVoice } from '../../store/voice';
import type { ControlAction } from './controlsWorld';
import { ScreenQualityPicker } from './ScreenQualityPicker';
import { startOrAskScreenShare } from './screenShareRule';

const GAP = 8;
const WIDTH = 300;

interface Asked {
  anchor: Rect;
  trigger: HTMLElement;
}

export function useScreenControl(): { press: ControlAction; picker: ReactNode; asking: boolean } {
  const [asked, setAsked] = useState<Asked | null>(null);
  const sharing = useVoice((state) => state.screenSharing);
  const close = useCallback(() => setAsked(null), []);
  const press = useCallback((trigger: HTMLElement) => {
    const voice = useVoice.getState();
    startOrAskScreenShare({
      идёт: voice.screenSharing,
      остановить: () => void voice.stopScreenShare(),
      начатьСразу: () => voice.startScreenShare(),
      спроситьКачество: () => setAsked((open) => (open?.trigger === trigger ? null : { anchor: rectOf(trigger), trigger })),
    });
  }, []);
  // A share started by any means closes the question.
  if (sharing && asked) setAsked(null);
  const picker = asked ? createPortal(<FloatingPicker asked={asked} onClose={close} />, document.body) : null;
  return { press, picker, asking: asked !== null };
}

function FloatingPicker({ asked, onClose }: { asked: Asked; onClose(): void }) {
  const quality = useVoice(useShallow((state) => ({ current: state.screenQuality, picked: state.screenQualityPicked })));
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number; width: number } | null>(null);
  // Placed at its final width, again whenever its height or the window changes.
  const width = Math.min(WIDTH, window.innerWidth - 2 * GAP);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => setPlace(dropdownPlacement(asked.anchor, element.offsetHeight, { width: window.innerWidth, height: window.innerHeight }, GAP, width, width));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    window.addEventListener('resize', measure);
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [asked.anchor, width]);
  // Closed by Escape or from inside, the focus goes back to the control that opened it.
  const closeToTrigger = useCallback(() => {
    if (box.current?.contains(document.activeElement)) asked.trigger.focus();
    onClose();
  }, [asked.trigger, onClose]);
  return (
    <div ref={box} className="sq-floating" style={place ? { left: place.left, top: place.top, width: place.width } : { width, visibility: 'hidden' }}>
      <ScreenQualityPicker
        current={quality.current}
        picked={quality.picked}
        onЗакрыть={closeToTrigger}
        trigger={asked.trigger}
        onPick={(id) => {
          closeToTrigger();
          useVoice.getState().startScreenShare(screenQualityOf(id));
        }}
      />
    </div>
  );
}
