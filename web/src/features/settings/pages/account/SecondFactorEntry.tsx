// The second-factor code: six digits from the app, or after "Нет телефона?" a recovery code.
import { useState } from 'react';
import { CodeCells } from './CodeCells';

interface Props {
  value: string;
  onChange: (value: string) => void;
  onComplete?: (value: string) => void;
  invalid?: boolean;
}

export function SecondFactorEntry({ value, onChange, onComplete, invalid }: Props) {
  const [recovery, setRecovery] = useState(false);
  const flip = () => {
    setRecovery(!recovery);
    onChange('');
  };
  return (
    <div className="acc-factor">
      {recovery ? (
        <label className="acc-field">
          <span>Код восстановления</span>
          <input
            inputMode="numeric"
            placeholder="0000-0000-0000"
            maxLength={14}
            autoComplete="one-time-code"
            value={value}
            aria-invalid={invalid || undefined}
            onChange={(event) => onChange(event.target.value)}
          />
          <small>Двенадцать цифр с распечатки или из сохранённого файла; прежние, восьмизначные, тоже подойдут. Каждый код срабатывает один раз.</small>
        </label>
      ) : (
        <CodeCells label="Код из приложения-аутентификатора, 6 цифр" value={value} onChange={onChange} onComplete={onComplete} invalid={invalid} />
      )}
      <p className="acc-switch">
        {recovery ? 'Телефон под рукой?' : 'Нет телефона?'}{' '}
        <button type="button" className="acc-link" onClick={flip}>
          {recovery ? 'Ввести код из приложения' : 'Ввести код восстановления'}
        </button>
      </p>
    </div>
  );
}
