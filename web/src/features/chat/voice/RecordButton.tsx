// The composer's record button: held by touch or pen it records while held (left cancels, up locks
// hands-free), a mouse click records hands-free; the recording sheet takes the field's place.
import { Microphone } from '@phosphor-icons/react';
import { useEffect, useEffectEvent, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { captureSessionOwner } from '../../../services/session/useSession';
import * as store from '../../../store';
import { holdStep, type Gesture } from './recordGesture';
import { chooseFormat, type VoiceResult } from './voiceRecorder';
import { VoiceNoteSession, type SessionEnd } from './VoiceNoteSession';
import { saveBlob } from '../download/download';
import './voice.css';
import { storedDevice } from '../../../store/voice';

const HINT_MS = 3200;
const CALL_HINT = 'Во время звонка голосовое не записать — микрофон занят разговором';
const NO_RECORDER = 'Этот браузер не умеет записывать звук';

interface Active {
  ключ: number;
  жест: Gesture;
  палец: boolean;
  контекст: AudioContext | null;
  владелец: () => boolean;
}

export interface RecordButtonProps {
  заперто: boolean;
  звонокИдёт: boolean;
  onАктивна: (gesture: 'держу' | 'закреплено' | null) => void;
  onОтправить: (result: VoiceResult, owner: () => boolean) => void;
  onClosed?: (byFinger: boolean) => void;
}

export function RecordButton({ заперто, звонокИдёт, onАктивна, onОтправить, onClosed }: RecordButtonProps) {
  const [active, setActive] = useState<Active | null>(null);
  const [hint, setHint] = useState<string | null>(null);
  const hold = useRef<{ x0: number; y0: number; pointerId: number } | null>(null);
  const lastTouch = useRef(0);
  const button = useRef<HTMLButtonElement>(null);
  const counter = useRef(0);
  const refusal = звонокИдёт ? CALL_HINT : chooseFormat() ? null : NO_RECORDER;

  useEffect(() => {
    if (!hint) return;
    const timer = setTimeout(() => setHint(null), HINT_MS);
    return () => clearTimeout(timer);
  }, [hint]);

  // Reported on each change of gesture only, with the parent's latest callback.
  const reportActive = useEffectEvent(onАктивна);
  const gestureNow = active?.жест;
  useEffect(() => {
    reportActive(gestureNow === 'держу' || gestureNow === 'закреплено' ? gestureNow : null);
  }, [gestureNow]);

  // A lock ends the session; adjusted while rendering, not in an effect.
  if (заперто && active) setActive(null);

  // Each session has its own audio context, closed when the session ends.
  const currentContext = active?.контекст ?? null;
  useEffect(() => () => void currentContext?.close().catch(() => undefined), [currentContext]);

  const begin = (жест: Gesture, палец: boolean) => {
    if (active || заперто) return false;
    if (refusal) {
      setHint(refusal);
      return false;
    }
    const owner = captureSessionOwner();
    if (!owner()) return false;
    let контекст: AudioContext | null;
    try {
      контекст = typeof AudioContext === 'undefined' ? null : new AudioContext();
    } catch {
      контекст = null;
    }
    counter.current += 1;
    setActive({ ключ: counter.current, жест, палец, контекст, владелец: owner });
    return true;
  };

  const setGesture = (жест: Gesture) => setActive((now) => (now ? { ...now, жест } : now));
  const composer = () => button.current?.closest<HTMLElement>('.composer') ?? null;
  const shift = (dx: number, dy: number) => {
    composer()?.style.setProperty('--сдвиг', `${dx}px`);
    composer()?.style.setProperty('--подъём', `${dy}px`);
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLButtonElement>) => {
    if (event.pointerType === 'mouse' || event.button !== 0) return;
    lastTouch.current = Date.now();
    if (!begin('держу', true)) return;
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // A synthetic or already released pointer cannot be captured; moves still reach the button.
    }
    hold.current = { x0: event.clientX, y0: event.clientY, pointerId: event.pointerId };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLButtonElement>) => {
    const held = hold.current;
    if (!held || held.pointerId !== event.pointerId) return;
    const step = holdStep(held.x0, held.y0, event.clientX, event.clientY);
    shift(step.сдвиг, step.подъём);
    if (step.жест !== 'держу') {
      hold.current = null;
      setGesture(step.жест);
    }
  };
  const release = (жест: Gesture, event: ReactPointerEvent<HTMLButtonElement>) => {
    const held = hold.current;
    if (!held || held.pointerId !== event.pointerId) return;
    hold.current = null;
    shift(0, 0);
    setGesture(жест);
  };

  const onClick = () => {
    if (Date.now() - lastTouch.current < 800) return;
    if (active) return;
    begin('закреплено', false);
  };

  const onClose = (outcome?: SessionEnd) => {
    const byFinger = active?.палец ?? false;
    shift(0, 0);
    setActive(null);
    if (outcome?.вид === 'подсказка') setHint(outcome.слово);
    else if (outcome?.вид === 'беда') {
      const raw = outcome.сырое;
      store.showToast({
        вид: 'служебное',
        id: 'voice-note-failed',
        authorName: 'Голосовое',
        preview: outcome.слово,
        ...(raw ? { действие: { label: 'Сохранить запись', сделать: () => void saveRaw(raw) } } : {}),
      });
    }
    onClosed?.(byFinger);
  };

  return (
    <>
      {active ? (
        <VoiceNoteSession
          key={active.ключ}
          жест={active.жест}
          палец={active.палец}
          контекст={active.контекст}
          deviceId={storedDevice('input')}
          звонокИдёт={звонокИдёт}
          актуальна={() => active.владелец() && !заперто}
          onОтправить={(result) => active.владелец() && onОтправить(result, active.владелец)}
          onЗакрыть={onClose}
        />
      ) : null}
      <span className="voice-record-wrap">
        {hint ? (
          <span className="voice-hint" role="status">
            {hint}
          </span>
        ) : null}
        <button
          ref={button}
          type="button"
          className="voice-record"
          aria-label="Записать голосовое сообщение"
          data-tip={refusal ?? 'Голосовое: удерживайте или нажмите'}
          data-active={active ? '' : undefined}
          disabled={заперто}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={(event) => release('отпущено', event)}
          onPointerCancel={(event) => release('закреплено', event)}
          onClick={onClick}
        >
          <Microphone size={20} aria-hidden="true" />
        </button>
      </span>
    </>
  );
}

async function saveRaw(raw: Blob) {
  const name = raw.type.includes('mp4') ? 'voice-message.m4a' : 'voice-message.webm';
  await saveBlob(raw, name, () => true, '');
}
