// The server's current values listed beside a draft, label by label.
import type { ReactNode } from 'react';

export function ServerValues({ rows }: { rows: readonly (readonly [string, ReactNode])[] }) {
  return (
    <dl className="gs-review-list">
      {rows.map(([label, value]) => (
        <div key={label}>
          <dt>{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}
