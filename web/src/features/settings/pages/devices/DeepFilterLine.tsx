// The DeepFilterNet model's line: its state as the engine's loader reports it, a progress bar while
// it downloads, and the action; what it says is announced once and the region clears itself.
import { useEffect, useRef, useState } from 'react';
import { useVoice, type DeepFilterModel } from '../../../../store/voice';
import { deepFilterLine, type DeepFilterAction } from './deepFilterLine';
import { useDeepFilterModel } from './useDeepFilterModel';

const ANNOUNCE_CLEAR_MS = 1500;

/** Cancel stops the download; otherwise the model is fetched again unless ready, and the live microphone tries it again. */
function runAction(model: DeepFilterModel, action: DeepFilterAction, ready: boolean, retryOnMic: () => void): void {
  if (action === 'Отменить') {
    model.отменить();
    return;
  }
  if (!ready) void model.повторить().catch(() => undefined);
  retryOnMic();
}

export function DeepFilterLine() {
  const voice = useVoice();
  const { model, state, cached, inBuild } = useDeepFilterModel();
  const view = deepFilterLine({ model: state, cached, inCall: voice.connected || voice.connecting, running: voice.шумодавСейчас, micRefusal: voice.dfОтказМикрофона, inBuild });
  const [spoken, setSpoken] = useState('');
  const said = useRef('');
  const text = view?.text ?? null;
  useEffect(() => {
    if (text === null || text === said.current) return;
    said.current = text;
    setSpoken(text);
    const timer = setTimeout(() => setSpoken(''), ANNOUNCE_CLEAR_MS);
    return () => clearTimeout(timer);
  }, [text]);
  if (!view) return null;
  return (
    <div className={`set-card df-line${view.warn ? ' warn' : ''}`} data-настройка="DeepFilterNet">
      <p className={view.warn ? 'set-hint warn' : 'set-hint'}>{view.text}</p>
      {view.progress !== null ? <progress className="df-progress" aria-label="Скачивание модели DeepFilterNet" max={100} value={view.progress} /> : null}
      {view.action && model ? (
        <div className="set-buttons">
          <button key="df-action" type="button" className="button" onClick={() => runAction(model, view.action!, state.вид === 'готово', voice.повторитьDeepFilterНаМикрофоне)}>
            {view.action}
          </button>
        </div>
      ) : null}
      <span className="sr-only" role="status" aria-live="polite">
        {spoken}
      </span>
    </div>
  );
}
