// The one support change a window runs at a time. A change whose outcome is unknown stays for the
// life of the window and blocks every further create, reply and close, so that nothing is sent
// twice by accident.
import { create } from 'zustand';
import type { RequestOutcome } from '../../services/api/apiClient';
import { captureSessionOwner, useSession } from '../../services/session/useSession';

export type OperationKind = 'create' | 'reply' | 'close';

interface Operation {
  actor: string;
  kind: OperationKind;
  target: string | null;
  state: 'pending' | 'unknown';
  sourceCurrent: () => boolean;
}

export const useSupportOperation = create<{ operation: Operation | null }>(() => ({ operation: null }));

/** Starts a change, or null when another one runs or its outcome is unknown. */
export function beginOperation(kind: OperationKind, target: string | null): Operation | null {
  const user = useSession.getState().user;
  const sourceCurrent = captureSessionOwner();
  if (!user || !sourceCurrent() || useSupportOperation.getState().operation !== null) return null;
  const operation: Operation = { actor: user.steamId64, kind, target, state: 'pending', sourceCurrent };
  useSupportOperation.setState({ operation });
  return operation;
}

export function endOperation(operation: Operation, outcome: 'settled' | 'unknown'): void {
  if (useSupportOperation.getState().operation !== operation) return;
  useSupportOperation.setState({ operation: outcome === 'settled' ? null : { ...operation, state: 'unknown' } });
}

/** Whether the service refused the change in a way that proves it did not happen. */
export function knownRefusal(kind: OperationKind, outcome: Pick<RequestOutcome, 'status' | 'отказ'>): boolean {
  const code = outcome.отказ?.error;
  if (outcome.status === 400 && code === 'invalid') return true;
  if (outcome.status === 429 && code === 'too-fast') return typeof outcome.отказ?.retryAfterMs === 'number' && outcome.отказ.retryAfterMs > 0;
  if (kind === 'create') return outcome.status === 429 && code === 'too many open tickets';
  if (outcome.status === 404 && code === 'not found') return true;
  return outcome.status === 409 && (code === 'ticket closed' || (kind === 'reply' && code === 'message limit'));
}

export const UNKNOWN_TEXT =
  'Исход предыдущего действия неизвестен. Изменения обращений в этом окне приложения отключены, чтобы не создать дубликат. Обновление покажет обращения, но не завершит прежнюю операцию.';
export const PENDING_TEXT = 'Действие в поддержке ещё выполняется. Дождитесь его результата.';
