// A row of chips choosing one status, with the arrow keys of a radio group.
import { radioGroupProps, radioProps } from '../../kit/rovingFocus';

export function StatusChoice<V extends string>({ label, options, value, onChange }: { label: string; options: readonly [V, string][]; value: V; onChange: (value: V) => void }) {
  const values = options.map(([option]) => option);
  return (
    <div className="admin-chips" {...radioGroupProps(label)}>
      {options.map(([option, text]) => (
        <button key={option} type="button" className="admin-chip" {...radioProps({ значения: values, это: option, выбран: option === value, выбрать: onChange })} onClick={() => onChange(option)}>
          {text}
        </button>
      ))}
    </div>
  );
}
