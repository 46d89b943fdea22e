// One in-window voice key: a button that takes the next key press in the window, and a reset.
import { useEffect, useState } from 'react';
import { useVoice } from '../../../../store/voice';
import { comboOfPress, takenBy, windowKeyText, type VoiceKey } from './windowKeys';

export function WindowKeyRow({ which, label }: { which: VoiceKey; label: string }) {
  const voice = useVoice();
  const [capturing, setCapturing] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const own = which === 'mute' ? voice.muteKey : voice.deafenKey;
  const other = which === 'mute' ? voice.deafenKey : voice.muteKey;
  const save = which === 'mute' ? voice.setMuteKey : voice.setDeafenKey;

  useEffect(() => {
    if (!capturing) return;
    const stop = () => {
      setCapturing(false);
      setRefusal(null);
    };
    // Taken before anything else in the window sees it, so the key does not also act.
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.code === 'Escape') return stop();
      const combo = comboOfPress(event);
      if (!combo) return;
      const taken = takenBy(which, combo, other);
      if (taken) return setRefusal(taken);
      save(combo);
      stop();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [capturing, which, other, save]);

  const reset = () => {
    setCapturing(false);
    setRefusal(null);
    save(null);
  };
  return (
    <div className="keys-row" data-настройка={label}>
      <span className="keys-label">{label}</span>
      <button type="button" className="keys-cap" aria-pressed={capturing} onClick={() => setCapturing(!capturing)}>
        {capturing ? 'Нажмите сочетание…' : windowKeyText(own)}
      </button>
      <button type="button" className="button keys-reset" aria-label={`Сбросить: ${label}`} onClick={() => reset()}>
        Сбросить
      </button>
      {refusal ? (
        <p className="set-hint warn keys-note" role="status">
          {refusal}
        </p>
      ) : null}
    </div>
  );
}
