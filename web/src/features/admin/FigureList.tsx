// Labelled values side by side: the overview's panels and the facts of a card.
import type { ReactNode } from 'react';

export function FigureList({ rows, className = 'admin-figures' }: { rows: readonly (readonly [string, ReactNode])[]; className?: string }) {
  return (
    <dl className={className}>
      {rows.map(([label, value]) => (
        <div key={label}>
          <dt>{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}
