// A read-only value with "Копировать": focus selects it all, a copy says "Скопировано" for 2 s, and a
// missing or refusing clipboard says so while the value stays there to copy by hand. A secret
// starts masked.
import { useEffect, useId, useState } from 'react';
import { botErrorText } from '../../chat';

const COPIED_MS = 2000;

export function CopyField({ label, value, secret = false }: { label: string; value: string; secret?: boolean }) {
  const id = useId();
  const [shown, setShown] = useState(!secret);
  const [status, setStatus] = useState<string | null>(null);
  useEffect(() => {
    if (status !== 'Скопировано') return;
    const timer = setTimeout(() => setStatus(null), COPIED_MS);
    return () => clearTimeout(timer);
  }, [status]);
  const copy = async () => {
    try {
      if (!navigator.clipboard) throw new Error('no clipboard');
      await navigator.clipboard.writeText(value);
      setStatus('Скопировано');
    } catch {
      setStatus(botErrorText('bot_copy_failed'));
    }
  };
  return (
    <div className="dev-copy">
      <label htmlFor={id} className="dev-label">
        {label}
      </label>
      <div className="dev-copy-row">
        <input id={id} className="dev-input dev-mono" type={shown ? 'text' : 'password'} readOnly value={value} spellCheck={false} onFocus={(event) => event.currentTarget.select()} />
        {secret ? (
          <button type="button" className="dev-button" onClick={() => setShown((on) => !on)}>
            {shown ? 'Скрыть' : 'Показать'}
          </button>
        ) : null}
        <button type="button" className="dev-button" onClick={() => void copy()}>
          Копировать
        </button>
      </div>
      <p className="dev-copy-status" role="status">
        {status}
      </p>
    </div>
  );
}
