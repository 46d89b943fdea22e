// Lists the user orders or folds (conversations, servers, categories): kept in the store and saved
// for the next start at once.
import { writeLocal } from './localWrites';
import { setApp, type AppState } from './useApp';

const str = (value: unknown): value is string => typeof value === 'string';

export function saveList(key: string, stateKey: 'dmOrder' | 'dmPins' | 'collapsed' | 'guildOrder', value: unknown): void {
  if (!Array.isArray(value) || !value.every(str)) return;
  setApp({ [stateKey]: value } as Partial<AppState>);
  writeLocal(key, value);
}
