// One global binding of the shell: the button that captures it, its reset, and what the capture or
// the controller says beneath.
import { useEffect, useRef, useState } from 'react';
import { bindingLabel } from '../../../../services/desktop/bindingText';
import { hidConnected } from '../../../../services/desktop/globalInput';
import { bindingButtonText, captureFailureText, controllerName, useHidState } from './globalBinding';
import './keysPage.css';

export interface GlobalBindingRowProps {
  label: string;
  stored: () => string;
  capture: () => Promise<string>;
  clear: () => void;
  note?: string;
}

export function GlobalBindingRow({ label, stored, capture, clear, note }: GlobalBindingRowProps) {
  const hid = useHidState();
  const [binding, setBinding] = useState(stored);
  const [capturing, setCapturing] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const run = useRef(0);
  useEffect(() => () => void (run.current += 1), []);

  const start = () => {
    run.current += 1;
    const mine = run.current;
    setCapturing(true);
    setFailure(null);
    capture().then(
      (next) => {
        if (run.current !== mine) return;
        setBinding(next);
        setCapturing(false);
      },
      (error: unknown) => {
        if (run.current !== mine) return;
        setCapturing(false);
        setFailure(captureFailureText(error instanceof Error ? error.message : ''));
      },
    );
  };
  const reset = () => {
    run.current += 1;
    clear();
    setCapturing(false);
    setFailure(null);
    setBinding(stored());
  };
  const waiting = hid.ready ? 'Нажмите клавишу или кнопку…' : 'Нажмите клавишу или кнопку мыши…';
  const missing = hidConnected(hid, binding) === false;
  return (
    <div className="keys-row" data-настройка={label}>
      <span className="keys-label">{label}</span>
      <button type="button" className="keys-cap" aria-pressed={capturing} title={bindingLabel(binding)} onClick={start}>
        {capturing ? waiting : bindingButtonText(binding)}
      </button>
      <button type="button" className="button keys-reset" aria-label={`Сбросить: ${label}`} onClick={reset}>
        Сбросить
      </button>
      {missing ? <p className="set-hint warn keys-note">{`Устройство «${controllerName(binding)}» не подключено — подключите его, и кнопка заработает сама.`}</p> : null}
      {failure ? (
        <p className="set-hint warn keys-note" role="alert">
          {failure}
        </p>
      ) : null}
      {note ? <p className="set-hint keys-note">{note}</p> : null}
    </div>
  );
}
