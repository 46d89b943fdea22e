// A radio group of rows with roving focus: the chosen row (or the first) is the tab stop, arrows
// move and choose.
import { useRef, type KeyboardEvent } from 'react';
import './kit.css';

export interface Choice<V extends string> {
  value: V;
  label: string;
  desc?: string;
}

interface Props<V extends string> {
  value: V | null;
  options: readonly Choice<V>[];
  onPick: (value: V) => void;
  label: string;
}

export function ChoiceRows<V extends string>({ value, options, onPick, label }: Props<V>) {
  const rows = useRef<(HTMLButtonElement | null)[]>([]);
  const selected = options.findIndex((option) => option.value === value);
  const stop = selected >= 0 ? selected : 0;
  const onKeyDown = (event: KeyboardEvent, index: number) => {
    const step = event.key === 'ArrowDown' || event.key === 'ArrowRight' ? 1 : event.key === 'ArrowUp' || event.key === 'ArrowLeft' ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = (index + step + options.length) % options.length;
    onPick(options[next].value);
    rows.current[next]?.focus();
  };
  return (
    <div role="radiogroup" aria-label={label} className="choice-rows">
      {options.map((option, index) => (
        <button
          key={option.value}
          ref={(element) => {
            rows.current[index] = element;
          }}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          tabIndex={index === stop ? 0 : -1}
          className="choice-row"
          onClick={() => onPick(option.value)}
          onKeyDown={(event) => onKeyDown(event, index)}
        >
          <span className="choice-text">
            <span className="choice-label">{option.label}</span>
            {option.desc ? <span className="choice-desc">{option.desc}</span> : null}
          </span>
          <span className="choice-mark" aria-hidden="true" />
        </button>
      ))}
    </div>
  );
}
