// Lists the user orders or folds (conversations, servers, categories): kept in the store by the
// domain that owns them and saved for the next start at once.
import { writeLocal } from './localWrites';

const str = (value: unknown): value is string => typeof value === 'string';

/** A list of ids goes to `keep` and is saved under `key`; anything else is dropped. */
export function saveList(key: string, value: unknown, keep: (list: string[]) => void): void {
  if (!Array.isArray(value) || !value.every(str)) return;
  keep(value);
  writeLocal(key, value);
}
