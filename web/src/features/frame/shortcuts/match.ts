// Which table entries a key event calls, given where the focus is and whether the page runs in the
// desktop shell.
import { combosOf, comboOfEvent, sameCombo } from '../../../window/shortcuts/combos';
import { SHORTCUTS, type Combo, type ShortcutEntry } from '../../../window/shortcuts/table';

export type KeyLocation = 'none' | 'field' | 'composer';

const NOT_TYPED = new Set(['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image']);

export function isEditable(element: Element | null): boolean {
  if (!(element instanceof HTMLElement)) return false;
  if (element.isContentEditable || element.getAttribute('contenteditable') === 'true') return true;
  if (element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement) return true;
  return element instanceof HTMLInputElement && !NOT_TYPED.has(element.type);
}

export function keyLocation(element: Element | null): KeyLocation {
  if (!isEditable(element)) return 'none';
  return element?.closest('[data-composer]') ? 'composer' : 'field';
}

function allowed(entry: ShortcutEntry, combo: Combo, location: KeyLocation): boolean {
  if (entry.scope === 'page') return location === 'none';
  if (entry.scope === 'composer') return location === 'composer';
  if (location !== 'field') return true;
  return !!combo.ctrl || !!combo.alt || /^F\d{1,2}$/.test(combo.code);
}

export function matchingEntries(event: KeyboardEvent, location: KeyLocation, shell: boolean): ShortcutEntry[] {
  const pressed = comboOfEvent(event);
  const found = SHORTCUTS.filter((entry) => combosOf(entry).some((combo) => (shell || !combo.appOnly) && sameCombo(combo, pressed) && allowed(entry, combo, location)));
  return [...found.filter((entry) => entry.first), ...found.filter((entry) => !entry.first)];
}
