// The recording sheet: connecting the microphone, recording (held or hands-free), preparing, the
// preview before sending; it ends by sending, by a hint, or by a failure the composer reports.
import { Pause, Play, Stop, Trash, PaperPlaneRight, LockSimple } from '@phosphor-icons/react';
import { useEffect, useEffectEvent, useLayoutEffect, useRef, useState } from 'react';
import { pushLayer } from '../../../kit/layers';
import { времяМедиа } from '../../../shared/messages';
import * as store from '../../../store';
import type { Gesture } from './recordGesture';
import { startRecording, type MicReason, type Recording, type StopOutcome, type StopReason, type VoiceResult } from './voiceRecorder';
import { VoiceLevels } from './VoiceLevels';
import './voice.css';
import { storedDevice } from '../../../store/voice';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

export const HOLD_HINT = 'Удерживайте, чтобы записать, и отпустите, чтобы отправить';

export type SessionEnd = { вид: 'подсказка'; слово: string } | { вид: 'беда'; слово: string; сырое?: Blob };

export const REASON_WORDS: Record<MicReason | 'упаковка', string> = {
  'запрещено': 'Браузер не пустил к микрофону. Разрешите доступ к микрофону в настройках сайта и попробуйте снова.',
  'нет-микрофона': 'Микрофон не найден. Подключите его и попробуйте снова.',
  'занят': 'Микрофон занимает другая программа. Закройте её и попробуйте снова.',
  'не-умеет': 'Этот браузер не умеет записывать звук. Голосовое запишется в Chrome, Edge, Firefox или Safari.',
  'упаковка': 'Запись не удалось подготовить к отправке. Её можно сохранить файлом.',
  'сбой': 'Не получилось записать. Попробуйте ещё раз.',
};

const STOP_NOTES: Record<Exclude<StopReason, null>, string> = {
  предел: 'Запись остановлена: голосовое — до 20 минут.',
  дорожка: 'Микрофон отключился — запись остановлена.',
};

type Stage = 'старт' | 'запись' | 'готовлю' | 'прослушка';

export interface VoiceNoteSessionProps {
  жест: Gesture;
  палец: boolean;
  контекст: AudioContext | null;
  deviceId: string | null;
  звонокИдёт: boolean;
  актуальна: () => boolean;
  onОтправить: (result: VoiceResult) => void;
  onЗакрыть: (outcome?: SessionEnd) => void;
}

/** The output the voice settings chose on this device; the system default needs no switching. */
function storedOutputDevice(): string | null {
  const id = storedDevice('output');
  return id && id !== 'default' ? id : null;
}

function Preview({ result }: { result: VoiceResult }) {
  const audio = useRef<HTMLAudioElement>(null);
  const [url] = useState(() => URL.createObjectURL(result.файл));
  const [playing, setPlaying] = useState(false);
  const [at, setAt] = useState(0);
  useEffect(() => () => URL.revokeObjectURL(url), [url]);
  useEffect(() => {
    const element = audio.current as (HTMLAudioElement & { setSinkId?: (id: string) => Promise<void> }) | null;
    const device = storedOutputDevice();
    if (!element || !device || typeof element.setSinkId !== 'function') return;
    element.setSinkId(device).catch(() => store.showToast({ id: 'voice-note-output', authorName: 'Голосовое', preview: 'Не удалось включить выбранное устройство вывода' }));
  }, []);
  const total = result.длительность;
  const seek = (seconds: number) => {
    if (audio.current) audio.current.currentTime = Math.max(0, Math.min(total, seconds));
  };
  return (
    <div className="voice-preview">
      <audio ref={audio} src={resolveApiUrlMaybe(url)} preload="auto" onPlay={() => setPlaying(true)} onPause={() => setPlaying(false)} onEnded={() => (setPlaying(false), setAt(0))} onTimeUpdate={() => setAt(audio.current?.currentTime ?? 0)} />
      <button type="button" aria-label={`${playing ? 'Пауза' : 'Прослушать'}: ${времяМедиа(total)}`} onClick={() => (playing ? audio.current?.pause() : void audio.current?.play())}>
        {playing ? <Pause size={18} weight="fill" /> : <Play size={18} weight="fill" />}
      </button>
      <input
        type="range"
        min={0}
        max={total}
        step={0.1}
        value={at}
        aria-label="Позиция прослушки голосового"
        onKeyDown={(event) => {
          if (event.key === 'Home') seek(0);
          else if (event.key === 'End') seek(total);
          else if (event.key === 'ArrowLeft') seek(at - 5);
          else if (event.key === 'ArrowRight') seek(at + 5);
          else return;
          event.preventDefault();
        }}
        onChange={(event) => seek(Number(event.target.value))}
      />
      <span className="voice-clock">{времяМедиа(at === 0 ? total : at)}</span>
    </div>
  );
}

export function VoiceNoteSession({ жест, палец, контекст, deviceId, звонокИдёт, актуальна, onОтправить, onЗакрыть }: VoiceNoteSessionProps) {
  const [stage, setStage] = useState<Stage>('старт');
  const [note, setNote] = useState<string | null>(null);
  const [result, setResult] = useState<VoiceResult | null>(null);
  const [seconds, setSeconds] = useState(0);
  const recording = useRef<Recording | null>(null);
  const closed = useRef(false);
  const gesture = useRef(жест);
  useLayoutEffect(() => {
    gesture.current = жест;
  }, [жест]);
  const send = useRef<HTMLButtonElement>(null);

  const close = (outcome?: SessionEnd) => {
    if (closed.current) return;
    closed.current = true;
    recording.current?.cancel();
    recording.current = null;
    onЗакрыть(outcome);
  };

  const settle = (outcome: StopOutcome): VoiceResult | null => {
    if ('result' in outcome) return outcome.result;
    close({ вид: 'беда', слово: REASON_WORDS[outcome.reason], сырое: outcome.reason === 'упаковка' ? outcome.сырое : undefined });
    return null;
  };

  const stopToPreview = async (why?: StopReason) => {
    const running = recording.current;
    if (!running) return;
    recording.current = null;
    setStage('готовлю');
    const done = settle(await running.stop());
    if (!done || closed.current) return;
    if (why) setNote(STOP_NOTES[why]);
    setResult(done);
    setStage('прослушка');
  };

  const sendNow = async () => {
    let done = result;
    if (!done && recording.current) {
      const running = recording.current;
      recording.current = null;
      setStage('готовлю');
      done = settle(await running.stop());
    }
    if (!done || closed.current) return;
    if (done.короткая) return close({ вид: 'подсказка', слово: HOLD_HINT });
    closed.current = true;
    onОтправить(done);
    onЗакрыть();
  };

  // Effects below call these with the latest props and state without rerunning on their change.
  const closeLatest = useEffectEvent((outcome?: SessionEnd) => close(outcome));
  const stopLatest = useEffectEvent((why?: StopReason) => stopToPreview(why));
  const sendLatest = useEffectEvent(() => sendNow());
  const recordingOptions = useEffectEvent((alive: () => boolean) => ({
    deviceId,
    context: контекст,
    alive: () => alive() && актуальна() && gesture.current !== 'отменено',
    onStop: (why?: StopReason) => void (why ? stopLatest(why) : closeLatest()),
  }));

  useEffect(() => {
    let cancelled = false;
    void startRecording(recordingOptions(() => !cancelled)).then((started) => {
      if (cancelled) return 'cancel' in started ? started.cancel() : undefined;
      if ('reason' in started) {
        if (started.reason === 'отмена') return closeLatest(gesture.current === 'отпущено' ? { вид: 'подсказка', слово: HOLD_HINT } : undefined);
        return closeLatest({ вид: 'беда', слово: REASON_WORDS[started.reason] });
      }
      if (gesture.current === 'отменено' || gesture.current === 'отпущено') {
        started.cancel();
        return closeLatest(gesture.current === 'отпущено' ? { вид: 'подсказка', слово: HOLD_HINT } : undefined);
      }
      recording.current = started;
      setStage('запись');
    });
    return () => {
      cancelled = true;
      recording.current?.cancel();
      recording.current = null;
    };
    // One recording per session.
  }, []);

  useEffect(() => {
    if (жест === 'отменено') closeLatest();
    else if (жест === 'отпущено' && stage === 'запись') void sendLatest();
    else if (жест === 'отпущено' && stage === 'старт') closeLatest({ вид: 'подсказка', слово: HOLD_HINT });
  }, [жест, stage]);

  useEffect(() => {
    if (!звонокИдёт) return;
    if (stage === 'старт') closeLatest({ вид: 'подсказка', слово: 'Начался звонок — запись не началась.' });
    // Stopping the recorder is the external effect here; its "preparing" stage comes with it.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    else if (stage === 'запись') void stopLatest().then(() => setNote('Начался звонок — запись остановлена, её можно отправить.'));
  }, [звонокИдёт, stage]);

  useEffect(() => {
    if (stage !== 'запись') return;
    const timer = setInterval(() => setSeconds(recording.current?.elapsed() ?? 0), 250);
    return () => clearInterval(timer);
  }, [stage]);

  const handsFree = жест === 'закреплено' || stage === 'прослушка';
  useEffect(() => {
    if (handsFree) send.current?.focus();
  }, [handsFree]);

  useEffect(() => {
    const release = pushLayer(() => {
      if (!(document.activeElement instanceof HTMLInputElement || document.activeElement instanceof HTMLTextAreaElement)) close();
    }, { приПереходе: 'оставить' });
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Enter' || event.shiftKey) return;
      if ((event.target as HTMLElement).closest('button, a, input, textarea')) return;
      if (stage === 'запись' || stage === 'прослушка') {
        event.preventDefault();
        void sendNow();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      release();
      document.removeEventListener('keydown', onKey);
    };
  });

  const live = stage === 'старт' ? 'Подключение микрофона' : stage === 'готовлю' ? 'Подготовка голосового' : (note ?? (stage === 'запись' ? 'Идёт запись' : ''));
  return (
    <div className="voice-session" role="group" aria-label="Голосовое сообщение" data-stage={stage} data-finger={палец ? '' : undefined}>
      <p className="sr-only" aria-live="polite">
        {live}
      </p>
      {!handsFree ? (
        <div className="voice-held">
          <span className="voice-dot" aria-hidden="true" />
          <span className="voice-clock">{времяМедиа(seconds)}</span>
          <span className="voice-slide">{stage === 'старт' ? 'Подключение микрофона…' : stage === 'готовлю' ? 'Подготовка голосового…' : 'Влево — отмена'}</span>
          <LockSimple size={16} aria-hidden="true" />
        </div>
      ) : (
        <div className="voice-free">
          <button type="button" aria-label="Удалить запись" data-tip="Удалить · Esc" onClick={() => close()}>
            <Trash size={18} />
          </button>
          {stage === 'прослушка' && result ? (
            <Preview result={result} />
          ) : (
            <>
              <span className="voice-clock">{времяМедиа(seconds)}</span>
              <VoiceLevels levels={() => recording.current?.levels() ?? []} />
              <button type="button" aria-label="Остановить запись и прослушать" data-tip="Остановить и прослушать" disabled={stage !== 'запись'} onClick={() => void stopToPreview()}>
                <Stop size={18} weight="fill" />
              </button>
            </>
          )}
          {note ? <span className="voice-note">{note}</span> : null}
          <button ref={send} type="button" className="voice-send" aria-label="Отправить голосовое" data-tip="Отправить · Enter" disabled={stage === 'старт' || stage === 'готовлю'} onClick={() => void sendNow()}>
            <PaperPlaneRight size={18} />
          </button>
        </div>
      )}
    </div>
  );
}
