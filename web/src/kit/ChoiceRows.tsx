// A radio group of rows with roving focus: the chosen row (or the first) is the tab stop, arrows
// move the choice, Home and End jump to the ends.
import { radioGroupProps, radioProps } from './rovingFocus';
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
  const values = options.map((option) => option.value);
  const chosen = values.includes(value as V);
  return (
    <div {...radioGroupProps(label)} className="choice-rows">
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          {...radioProps({ выбран: option.value === value, это: option.value, значения: values, естьВыбранный: chosen, выбрать: onPick })}
          className="choice-row"
          onClick={() => onPick(option.value)}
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
