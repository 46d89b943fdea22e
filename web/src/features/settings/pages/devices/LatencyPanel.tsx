// The delay the microphone's processing adds: the total, a bar of the stages and their legend; when
// the program carries the call's sound, what it does instead.
import { useEffect, useState } from 'react';
import { engineTools, useVoice } from '../../../../store/voice';
import { latencyView, SHELL_LATENCY, SHELL_NO_DEEPFILTER } from './latency';
import { useLatency } from './useLatency';

function useNativeDeepFilter(asked: boolean): boolean | null {
  const [has, setHas] = useState<boolean | null>(null);
  useEffect(() => {
    if (!asked) return;
    let live = true;
    void engineTools().then((tools) => tools?.nativeDeepFilter().then((value) => live && setHas(value)));
    return () => {
      live = false;
    };
  }, [asked]);
  return has;
}

export function LatencyPanel() {
  const model = useLatency();
  const shellPath = useVoice((state) => state.micPath === 'native');
  const deepChosen = useVoice((state) => state.denoiser === 'deepfilter');
  const nativeDeep = useNativeDeepFilter(shellPath && deepChosen);
  const view = latencyView(model, model.inCall);
  if (shellPath) {
    return (
      <div className="set-card set-latency" data-настройка="Задержка">
        <p className="set-hint">
          {SHELL_LATENCY}
          {deepChosen && nativeDeep === false ? SHELL_NO_DEEPFILTER : ''}
        </p>
      </div>
    );
  }
  const total = Math.max(1, view.stages.reduce((sum, stage) => sum + stage.ms, 0));
  return (
    <div className="set-card set-latency" data-настройка="Задержка">
      <div className="set-latency-head">
        <b>{view.title}</b>
        <span className="set-latency-total">{view.total}</span>
      </div>
      <p className="set-hint">{view.subtitle}</p>
      <div className="set-latency-bar" aria-hidden="true">
        {view.stages.map((stage, index) => (
          <span key={stage.label} className="set-latency-stage" data-kind={stage.kind} data-n={index} style={{ flexGrow: stage.ms === 0 ? 1 : stage.ms / total }} />
        ))}
      </div>
      <ul className="set-latency-legend">
        {view.stages.map((stage, index) => (
          <li key={stage.label}>
            <span className="set-latency-dot" data-n={index} aria-hidden="true" />
            {stage.label} {stage.ms} мс
          </li>
        ))}
      </ul>
    </div>
  );
}
