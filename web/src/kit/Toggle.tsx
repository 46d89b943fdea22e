// A switch row: label, description, and an optional note below.
import { useId } from 'react';
import './kit.css';

interface Props {
  label: string;
  desc?: string;
  on: boolean;
  onToggle: (next: boolean) => void;
  busy?: boolean;
  disabled?: boolean;
  note?: string;
  noteWarn?: boolean;
}

export function Toggle({ label, desc, on, onToggle, busy = false, disabled = false, note, noteWarn = false }: Props) {
  const labelId = useId();
  const descId = useId();
  const inert = busy || disabled;
  return (
    <div className="toggle-row">
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-labelledby={labelId}
        aria-describedby={desc ? descId : undefined}
        aria-busy={busy || undefined}
        aria-disabled={disabled || undefined}
        className="toggle"
        onClick={() => !inert && onToggle(!on)}
      >
        <span className="toggle-text">
          <span id={labelId} className="toggle-label">
            {label}
          </span>
          {desc ? (
            <span id={descId} className="toggle-desc">
              {desc}
            </span>
          ) : null}
        </span>
        <span className="toggle-track" aria-hidden="true">
          <span className="toggle-thumb" />
        </span>
      </button>
      {note ? <p className={`toggle-note${noteWarn ? ' warn' : ''}`}>{note}</p> : null}
    </div>
  );
}
