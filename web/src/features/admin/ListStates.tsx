// The states every console list shares: a skeleton while nothing is there, a failure note that
// never passes for an empty result, and a stale banner over data a later refresh could not renew.
import type { ReactNode } from 'react';
import { ListSkeleton } from '../../kit/Loaders';
import { useLoadingVisible } from '../../kit/useDelayedVisible';
import type { ConsoleRead } from './useConsoleRead';

export function StaleBanner({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <div className="admin-stale" role="status">
      <span>{text}</span>
      <button type="button" className="admin-link" onClick={onRetry}>
        Повторить
      </button>
    </div>
  );
}

export function FailureNote({ text, reason, onRetry, retryLabel = 'Повторить' }: { text: string; reason: string; onRetry?: () => void; retryLabel?: string }) {
  return (
    <div className="admin-failure" role="alert">
      <p>{text}</p>
      <p className="admin-muted">{reason}</p>
      {onRetry ? (
        <button type="button" className="admin-button" onClick={onRetry}>
          {retryLabel}
        </button>
      ) : null}
    </div>
  );
}

interface Props<T> {
  read: ConsoleRead<T>;
  skeleton: string;
  failure: string;
  stale: string;
  rows?: number;
  children: (data: T) => ReactNode;
}

export function ListStates<T>({ read, skeleton, failure, stale, rows = 6, children }: Props<T>) {
  const waiting = useLoadingVisible(read.data === null && read.error === null);
  if (read.data === null) {
    if (read.error !== null) return <FailureNote text={failure} reason={read.error} onRetry={read.reload} />;
    return waiting ? <ListSkeleton rows={rows} label={skeleton} /> : null;
  }
  return (
    <>
      {read.error !== null ? <StaleBanner text={`${stale} ${read.error}`} onRetry={read.reload} /> : null}
      {children(read.data)}
    </>
  );
}

/** A card that is not there yet: its failure note, or the wait. */
export function CardMissing({ read }: { read: Pick<ConsoleRead<unknown>, 'error' | 'reload'> }) {
  return read.error ? (
    <FailureNote text="Карточка не загрузилась." reason={read.error} onRetry={read.reload} />
  ) : (
    <p className="admin-muted" role="status">
      Загружаем карточку…
    </p>
  );
}

export function CardStale({ read }: { read: Pick<ConsoleRead<unknown>, 'error' | 'reload'> }) {
  return read.error ? <StaleBanner text={`Карточка могла устареть — обновить не вышло. ${read.error}`} onRetry={read.reload} /> : null;
}

export function ErrorLine({ text }: { text: string | null }) {
  return text ? (
    <p className="admin-error" role="alert">
      {text}
    </p>
  ) : null;
}

/** "Показать ещё" under a list: its wait, and after a failure the retry with the reason under it. */
export function MoreButton({ state, reason = null, onMore, loadingLabel = 'Загрузка…' }: { state: 'idle' | 'loading' | 'failed'; reason?: string | null; onMore: () => void; loadingLabel?: string }) {
  return (
    <div className="admin-more">
      <button type="button" className="admin-button" disabled={state === 'loading'} onClick={onMore}>
        {state === 'loading' ? loadingLabel : state === 'failed' ? 'Не догрузилось — ещё раз' : 'Показать ещё'}
      </button>
      {state === 'failed' && reason ? <p className="admin-error">{reason}</p> : null}
    </div>
  );
}
