// The keys the shortcuts window shows for an entry here (in the shell or in a browser).
import { combosOf, comboText } from './combos';
import type { ShortcutEntry } from './table';

export function keysShown(entry: ShortcutEntry, shell: boolean, mac: boolean): { keys: string[]; note: string | null } {
  if (entry.stored) {
    const combos = combosOf(entry);
    return { keys: combos.length > 0 ? combos.map((combo) => comboText(combo, mac)) : ['не назначено'], note: null };
  }
  if (entry.keysText) return { keys: [entry.keysText], note: null };
  const usable = entry.combos.filter((combo) => shell || !combo.appOnly || entry.webNative);
  if (usable.length > 0) return { keys: usable.map((combo) => comboText(combo, mac)), note: null };
  return { keys: entry.combos.map((combo) => comboText(combo, mac)), note: 'в приложении' };
}
