// The pieces every settings page is made of, marked the way the settings search reads them: a
// titled section, a switch and a choice that carry their label for the search.
import type { ReactNode } from 'react';
import { ChoiceRows, type Choice } from '../../../kit/ChoiceRows';
import { Toggle } from '../../../kit/Toggle';
import './pages.css';

export function Section({ title, hint, children, hidden = false }: { title: string; hint?: ReactNode; children: ReactNode; hidden?: boolean }) {
  return (
    <section className="set-section" data-поиск-нет={hidden ? '' : undefined}>
      <h3 className="set-h">{title}</h3>
      {children}
      {hint ? <p className="set-hint">{hint}</p> : null}
    </section>
  );
}

export function Switch(props: { label: string; desc?: string; on: boolean; onToggle: (next: boolean) => void; disabled?: boolean; note?: string; noteWarn?: boolean; search?: string }) {
  const { label, search, ...rest } = props;
  return (
    <div data-настройка={label} data-поиск={search}>
      <Toggle label={label} {...rest} />
    </div>
  );
}

export function Choose<V extends string>(props: { label: string; value: V; options: readonly Choice<V>[]; onPick: (value: V) => void; disabled?: boolean }) {
  const { label, value, options, onPick, disabled = false } = props;
  return (
    <div data-настройка={label} className="set-choice" aria-disabled={disabled || undefined}>
      <p className="set-choice-label">{label}</p>
      <ChoiceRows label={label} value={value} options={options} onPick={(next) => !disabled && next !== value && onPick(next)} />
    </div>
  );
}
