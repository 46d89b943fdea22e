// Idempotency ids of group operations: a retried operation keeps its id for almost a day.
const MAX_KEYS = 32;
const KEEP_MS = 86_400_000 - 600_000;
const ids = new Map<string, string>();

function keyOf(kind: string, members: readonly string[]): string {
  return `${kind}|${[...new Set(members)].sort().join(',')}`;
}

function randomUuid(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** The operation id carries its creation time, so it can be dated again. */
export function groupOperationId(now: number): string {
  return `${now.toString(36)}.${randomUuid()}`;
}

export function groupOperationTime(id: string): number | null {
  const head = id.split('.')[0];
  const time = parseInt(head, 36);
  return Number.isFinite(time) ? time : null;
}

export function groupOperationFor(kind: string, members: readonly string[], now: number): string {
  const key = keyOf(kind, members);
  const existing = ids.get(key);
  if (existing !== undefined) {
    const time = groupOperationTime(existing);
    if (time !== null && time + KEEP_MS > now) return existing;
  }
  const id = groupOperationId(now);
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
