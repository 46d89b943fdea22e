// What a bot desk read shows while it is busy or after it failed.
import type { ReactNode } from 'react';
import { FailureNote } from '../ListStates';
import type { BotRead } from './useBotRead';

export function BotReadStates<T>({ read, children }: { read: BotRead<T>; children: (data: T) => ReactNode }) {
  if (read.data !== null) return <>{children(read.data)}</>;
  if (read.error !== null) return <FailureNote text={read.error} reason="" onRetry={read.refresh} retryLabel="Повторить загрузку" />;
  return (
    <p className="admin-muted" role="status">
      Загружаем данные…
    </p>
  );
}
