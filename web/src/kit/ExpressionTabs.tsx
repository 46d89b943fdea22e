// The tabs above the pickers: GIFs, stickers and emoji; Left and Right go round.
import './pieces.css';
import type { KeyboardEvent } from 'react';

export type Expression = 'gif' | 'стикеры' | 'эмодзи';

const TABS: readonly (readonly [Expression, string])[] = [
  ['gif', 'GIF'],
  ['стикеры', 'Стикеры'],
  ['эмодзи', 'Эмодзи'],
];

export function ExpressionTabs({ текущая, onSwitch }: { текущая: Expression; onSwitch: (next: Expression) => void }) {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    event.preventDefault();
    const at = TABS.findIndex(([key]) => key === текущая);
    const next = TABS[(at + (event.key === 'ArrowRight' ? 1 : TABS.length - 1)) % TABS.length][0];
    onSwitch(next);
    (event.currentTarget.querySelector(`[data-tab="${next}"]`) as HTMLElement | null)?.focus();
  };
  return (
    <div className="expression-tabs" role="tablist" aria-label="Выражения" onKeyDown={onKeyDown}>
      {TABS.map(([key, label]) => (
        <button key={key} type="button" role="tab" data-tab={key} aria-selected={key === текущая} tabIndex={key === текущая ? 0 : -1} onClick={() => onSwitch(key)}>
          {label}
        </button>
      ))}
    </div>
  );
}
