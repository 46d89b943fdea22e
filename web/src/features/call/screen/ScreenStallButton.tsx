// A remote picture the engine reports as stalled: one press asks it again, then waits a moment.
import { useEffect, useState } from 'react';
import { useVoice } from '../../../store/voice';

export const STALL_WAIT_MS = 4000;

export function ScreenStallButton({ identity }: { identity: string }) {
  const [asked, setAsked] = useState(false);
  useEffect(() => {
    if (!asked) return;
    const timer = setTimeout(() => setAsked(false), STALL_WAIT_MS);
    return () => clearTimeout(timer);
  }, [asked]);
  return (
    <button
      type="button"
      className="ss-stall"
      disabled={asked}
      onClick={() => {
        useVoice.getState().переподключитьПоказ(identity);
        setAsked(true);
      }}
    >
      {asked ? 'Переподключаю показ…' : 'Картинка не обновляется — переподключить показ'}
    </button>
  );
}
