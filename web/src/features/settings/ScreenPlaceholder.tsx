// What a screen that is not built yet shows in its place: its name and one quiet line.
import type { ReactNode } from 'react';

export function ScreenPlaceholder({ icon, title, children }: { icon: ReactNode; title: string; children?: ReactNode }) {
  return (
    <section className="screen-placeholder" aria-label={title}>
      <span className="screen-placeholder-icon" aria-hidden="true">
        {icon}
      </span>
      <h2>{title}</h2>
      {children ? <p>{children}</p> : null}
    </section>
  );
}
