// The two states of an expression page's list besides the list itself: a read that failed, with its
// retry, and a set that is empty.
import type { ReactNode } from 'react';

export function ReadFailure({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <div className="ex-failure" role="alert">
      <p>{text}</p>
      <button type="button" className="ex-plain" onClick={onRetry}>
        Повторить
      </button>
    </div>
  );
}

export function EmptyList({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="ex-empty">
      <strong>{title}</strong>
      {children}
    </div>
  );
}
