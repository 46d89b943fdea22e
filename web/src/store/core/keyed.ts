// Records keyed by ids that come from the service: a key such as "__proto__" or "constructor" must
// read as absent and write as a plain entry, never reach Object's own members.
import { writableCopy } from './useApp';

/** The record's own entry under the key, or undefined. */
export const ownEntry = <T>(record: Readonly<Record<string, T>>, key: string): T | undefined => (Object.hasOwn(record, key) ? record[key] : undefined);

/** A copy with one own entry set (within one update, the copy an earlier write of it made). */
export function withOwnEntry<T>(record: Readonly<Record<string, T>>, key: string, value: T): Record<string, T> {
  const copy = writableCopy(record as Record<string, T>);
  // Plain assignment is the fast path; "__proto__" alone would set the copy's prototype instead.
  if (key === '__proto__') Object.defineProperty(copy, key, { value, enumerable: true, writable: true, configurable: true });
  else copy[key] = value;
  return copy;
}
