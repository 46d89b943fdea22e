// A button that stays in place while its action runs: disabled, its label kept invisible, a spinner.
import type { ButtonHTMLAttributes } from 'react';
import './kit.css';

export function BusyButton({ busy, className = 'button', children, disabled, ...rest }: ButtonHTMLAttributes<HTMLButtonElement> & { busy: boolean }) {
  return (
    <button type="button" {...rest} className={`${className} busy-button`} disabled={busy || disabled} aria-busy={busy || undefined}>
      <span className="busy-label" data-hidden={busy ? '' : undefined}>
        {children}
      </span>
      {busy ? <span className="spinner busy-spinner" aria-hidden="true" /> : null}
    </button>
  );
}
