// Idempotency ids of group operations: a retried operation keeps its id for almost a day.
import { groupOperationId, groupOperationTime } from '../../shared/messages';
import { newUuid } from '../../shared/uuid';
const MAX_KEYS = 32;
const KEEP_MS = 86_400_000 - 600_000;
const ids = new Map<string, string>();

function keyOf(kind: string, members: readonly string[]): string {
  return `${kind}|${[...new Set(members)].sort().join(',')}`;
}

export function groupOperationFor(kind: string, members: readonly string[], now: number): string {
  const key = keyOf(kind, members);
  const existing = ids.get(key);
  if (existing !== undefined) {
    const time = groupOperationTime(existing);
    if (time !== null && time + KEEP_MS > now) return existing;
  }
  const id = groupOperationId(now, newUuid());
  ids.delete(key);
  ids.set(key, id);
  while (ids.size > MAX_KEYS) ids.delete(ids.keys().next().value as string);
  return id;
}

export function dropGroupOperation(kind: string, members: readonly string[], id: string): void {
  const key = keyOf(kind, members);
  if (ids.get(key) === id) ids.delete(key);
}

export function resetGroupOperations(): void {
  ids.clear();
}
