// Ctrl+B and Ctrl+I in a field, as the shortcut table binds them.
import type { KeyboardEvent as ReactKeyboardEvent } from 'react';
import { combosOf, comboOfEvent, sameCombo } from '../../../window/shortcuts/combos';
import { shortcutById } from '../../../window/shortcuts/table';
import { applyFormat } from './applyFormat';
import { formatById, type FormatId } from './formats';

const KEYED: readonly FormatId[] = ['bold', 'italic'];

/** Applies the format a key combination stands for; true when the key was taken. */
export function handleFormatKey(event: ReactKeyboardEvent<HTMLTextAreaElement>): boolean {
  const pressed = comboOfEvent(event);
  const id = KEYED.find((key) => {
    const entry = shortcutById(key);
    return entry ? combosOf(entry).some((combo) => sameCombo(combo, pressed)) : false;
  });
  if (!id) return false;
  event.preventDefault();
  applyFormat(event.currentTarget, formatById(id));
  return true;
}
