// One row of the account page: title, description, value and its buttons, with a body below.
import type { ReactNode } from 'react';

interface Props {
  title: string;
  description?: ReactNode;
  value?: ReactNode;
  actions?: ReactNode;
  children?: ReactNode;
  /** Extra search words, comma-separated. */
  search?: string;
}

export function AccountRow({ title, description, value, actions, children, search }: Props) {
  return (
    <div className="acc-row" data-настройка={title} data-поиск={search}>
      <div className="acc-row-head">
        <div className="acc-row-text">
          <div className="acc-row-title">{title}</div>
          {description ? (
            <div className="acc-row-description" data-настройка-описание>
              {description}
            </div>
          ) : null}
        </div>
        {value !== undefined ? <div className="acc-row-value">{value}</div> : null}
        {actions ? <div className="acc-row-actions">{actions}</div> : null}
      </div>
      {children}
    </div>
  );
}

export function RowMessage({ text, tone = 'refusal' }: { text: string | null; tone?: 'refusal' | 'info' }) {
  if (!text) return null;
  return (
    <p className="acc-message" data-tone={tone} role={tone === 'refusal' ? 'alert' : 'status'}>
      {text}
    </p>
  );
}

/** A change whose answer was lost: the text, and the check that settles it by reading again. */
export function UnknownOutcome({ text, busy, onCheck }: { text: string; busy: boolean; onCheck: () => void }) {
  return (
    <div className="acc-unknown" role="status">
      <p>{text}</p>
      <button type="button" className="acc-button" disabled={busy} onClick={onCheck}>
        Проверить результат
      </button>
    </div>
  );
}
