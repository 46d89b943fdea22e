// A small picker of common emoji for a message, placed under the button that opened it.
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { pushLayer } from '../../kit/layers';

export const PICKER_EMOJI = ['👍', '👎', '😂', '❤️', '🎉', '😮', '😢', '🔥', '🙏', '👌', '👀', '✅', '💯', '🤝', '😎', '🤔'];

export function ReactionPicker({ at, onPick, onClose }: { at: { x: number; y: number }; onPick: (emoji: string) => void; onClose: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    box.current?.querySelector<HTMLElement>('button')?.focus();
    const release = pushLayer(onClose);
    const outside = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) onClose();
    };
    const timer = setTimeout(() => window.addEventListener('pointerdown', outside, true));
    return () => {
      release();
      clearTimeout(timer);
      window.removeEventListener('pointerdown', outside, true);
    };
  }, [onClose]);
  const left = Math.max(8, Math.min(at.x, window.innerWidth - 8 - 296));
  const top = Math.max(8, Math.min(at.y, window.innerHeight - 8 - 160));
  return createPortal(
    <div ref={box} className="reaction-picker" role="dialog" aria-label="Выбор реакции" style={{ left, top }}>
      {PICKER_EMOJI.map((emoji) => (
        <button key={emoji} type="button" aria-label={`Поставить реакцию ${emoji}`} onClick={() => (onPick(emoji), onClose())}>
          {emoji}
        </button>
      ))}
    </div>,
    document.body,
  );
}
