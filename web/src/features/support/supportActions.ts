// Create, reply and close on the person's side, under the window's single operation: a refusal
// that proves nothing happened ends it, anything else leaves its outcome unknown.
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { beginOperation, endOperation, knownRefusal, type OperationKind } from './supportOperation';

export type SupportResult = { вид: 'готово'; body: unknown } | { вид: 'отказ'; outcome: RequestOutcome } | { вид: 'неизвестно' } | { вид: 'занято' };

const acknowledged = (kind: OperationKind, body: unknown): boolean => {
  const record = body as { id?: unknown; ok?: unknown } | null;
  return kind === 'create' ? typeof record?.id === 'string' && record.id.length >= 1 && record.id.length <= 64 : record?.ok === true;
};

export async function runSupportChange(kind: OperationKind, target: string | null, path: string, body?: Record<string, unknown>): Promise<SupportResult> {
  const operation = beginOperation(kind, target);
  if (!operation) return { вид: 'занято' };
  const outcome = await запрос(path, { method: 'POST', ...(body ? { body: JSON.stringify(body) } : {}) }, { retry: false });
  const answer = outcome.ok ? await outcome.json() : null;
  if (outcome.ok && acknowledged(kind, answer)) {
    endOperation(operation, 'settled');
    return { вид: 'готово', body: answer };
  }
  if (!outcome.ok && knownRefusal(kind, outcome)) {
    endOperation(operation, 'settled');
    return { вид: 'отказ', outcome };
  }
  endOperation(operation, 'unknown');
  return { вид: 'неизвестно' };
}
