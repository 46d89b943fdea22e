// The full-window stand-in while a window, the picture viewer or the call screen loads: its scrim
// and a spinner, and with a cancel handler a way out.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { pushLayer } from './layers';
import { scrimLoaderEnded, scrimLoaderStarted } from './scrimMark';
import './kit.css';
import './loaders.css';

interface Props {
  label: string;
  kind?: 'окно' | 'картинка' | 'звонок';
  cancel?: () => void;
}

export function ScrimLoader({ label, kind = 'окно', cancel }: Props) {
  const latest = useRef(cancel);
  useLayoutEffect(() => {
    latest.current = cancel;
  });
  useLayoutEffect(() => {
    scrimLoaderStarted();
    return scrimLoaderEnded;
  }, []);
  const cancellable = cancel !== undefined;
  useEffect(() => {
    if (!cancellable) return;
    return pushLayer(() => latest.current?.());
  }, [cancellable]);
  return createPortal(
    <div
      className={`scrim-loader scrim-${kind === 'окно' ? 'window' : kind === 'картинка' ? 'picture' : 'call'}`}
      role="status"
      aria-label={label}
      onMouseDown={(event) => event.target === event.currentTarget && latest.current?.()}
    >
      <span className="spinner" style={{ width: 32, height: 32 }} aria-hidden="true" />
      {cancellable ? (
        <button type="button" className="button small" onClick={() => latest.current?.()}>
          Отмена
        </button>
      ) : null}
    </div>,
    document.body,
  );
}
