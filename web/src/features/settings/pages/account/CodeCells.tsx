// The six-cell code entry: one real input under cells that mirror its digits, so autofill, paste
// and the numeric keyboard work as on any text field.
import { useRef, type KeyboardEvent } from 'react';
import { codeDigits } from '../../../../shared/accountRules';

interface Props {
  value: string;
  onChange: (value: string) => void;
  length?: number;
  autoFocus?: boolean;
  invalid?: boolean;
  label: string;
  id?: string;
  onComplete?: (value: string) => void;
}

export function CodeCells({ value, onChange, length = 6, autoFocus, invalid, label, id, onComplete }: Props) {
  const input = useRef<HTMLInputElement>(null);
  const shown = codeDigits(value, length);
  const caret = Math.min(shown.length, length - 1);

  function take(text: string) {
    const next = codeDigits(text, length);
    if (next === shown) return;
    onChange(next);
    if (next.length === length) onComplete?.(next);
  }

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing && shown.length === length) {
      event.preventDefault();
      onComplete?.(shown);
    }
  }

  return (
    <div className="acc-code" data-invalid={invalid || undefined} onPointerDown={() => input.current?.focus()}>
      <span className="acc-code-caption" aria-hidden="true">
        {label}
      </span>
      <input
        ref={input}
        id={id}
        className="acc-code-input"
        inputMode="numeric"
        autoComplete="one-time-code"
        pattern="[0-9]*"
        maxLength={length}
        aria-label={label}
        aria-invalid={invalid || undefined}
        autoFocus={autoFocus}
        value={shown}
        onChange={(event) => take(event.target.value)}
        onPaste={(event) => {
          event.preventDefault();
          take(event.clipboardData.getData('text'));
        }}
        onKeyDown={onKeyDown}
      />
      <div className="acc-code-row" aria-hidden="true">
        {Array.from({ length }, (_, at) => (
          <span key={at} className="acc-code-cell" data-filled={at < shown.length || undefined} data-caret={at === caret || undefined}>
            {shown[at] ?? ''}
          </span>
        ))}
      </div>
    </div>
  );
}
