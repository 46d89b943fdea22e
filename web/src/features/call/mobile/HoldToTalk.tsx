// The hold-to-talk button of the phone dock: transmits while pressed, never while muted or
// deafened, and lets go when the page hides or the button goes.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useVoice } from '../../../store/voice';

export function HoldToTalk({ listenOnly }: { listenOnly: string | null }) {
  const muted = useVoice((state) => state.selfMuted || state.selfDeafened);
  const [held, setHeld] = useState(false);
  const holding = useRef(false);
  const release = useCallback(() => {
    if (!holding.current) return;
    holding.current = false;
    setHeld(false);
    useVoice.getState().pushToTalk(false);
  }, []);

  useEffect(() => {
    const onVisibility = () => document.visibilityState === 'hidden' && release();
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      document.removeEventListener('visibilitychange', onVisibility);
      release();
    };
  }, [release]);

  const disabled = muted;
  return (
    <button
      type="button"
      className="mc-talk"
      data-held={held ? '' : undefined}
      disabled={disabled}
      aria-label={listenOnly ?? 'Говорить (удерживайте)'}
      onContextMenu={(event) => event.preventDefault()}
      onPointerDown={(event) => {
        if (disabled) return;
        event.currentTarget.setPointerCapture?.(event.pointerId);
        holding.current = true;
        setHeld(true);
        useVoice.getState().pushToTalk(true);
      }}
      onPointerUp={release}
      onPointerCancel={release}
      onLostPointerCapture={release}
    >
      {held ? 'Говорите' : 'Говорить'}
    </button>
  );
}
