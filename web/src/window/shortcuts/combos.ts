// Key combinations: read from a key event, compared, rebound by the user, and written out for people
// and for `aria-keyshortcuts`.
import { SHORTCUTS, shortcutById, type Combo, type ShortcutEntry } from './table';

export const onMac = (): boolean => /Mac|iPhone|iPad/.test(navigator.platform);

/** A letter is taken from the produced character, so other layouts still match the printed Latin letter. */
export function comboOfEvent(event: Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>, mac = onMac()): Combo {
  const code = /^[a-z]$/i.test(event.key) ? `Key${event.key.toUpperCase()}` : event.code;
  return { ctrl: mac ? event.metaKey : event.ctrlKey, shift: event.shiftKey, alt: event.altKey, code };
}

export const sameCombo = (a: Combo, b: Combo): boolean => !!a.ctrl === !!b.ctrl && !!a.shift === !!b.shift && !!a.alt === !!b.alt && a.code === b.code;

function readStored(key: string): Combo | null | undefined {
  let raw: string | null;
  try {
    raw = localStorage.getItem(key);
  } catch {
    return undefined;
  }
  if (raw === null) return undefined;
  if (raw === '') return null;
  try {
    const value = JSON.parse(raw) as Partial<Combo> | null;
    if (!value || typeof value.code !== 'string' || value.code === '') return undefined;
    return { ctrl: value.ctrl === true, shift: value.shift === true, alt: value.alt === true, code: value.code };
  } catch {
    return undefined;
  }
}

/** The combinations in force: a rebound one replaces the defaults; an empty stored value means none. */
export function combosOf(entry: ShortcutEntry): readonly Combo[] {
  if (!entry.stored) return entry.combos;
  const stored = readStored(entry.stored);
  if (stored === undefined) return entry.combos;
  return stored === null ? [] : [stored];
}

/** The entry that already uses a combination, leaving out one id and the voice and typing entries. */
export function entryUsing(combo: Combo, exceptId: string): ShortcutEntry | undefined {
  return SHORTCUTS.find((entry) => entry.id !== exceptId && entry.owner !== 'voice' && entry.owner !== 'typing' && combosOf(entry).some((used) => sameCombo(used, combo)));
}

const KEY_NAMES: Record<string, string> = {
  Escape: 'Esc',
  Enter: 'Enter',
  Space: 'Пробел',
  Slash: '/',
  Quote: "'",
  PageUp: 'PgUp',
  PageDown: 'PgDn',
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Equal: '=',
  Minus: '−',
  Backquote: '`',
};

export function keyName(code: string): string {
  if (KEY_NAMES[code]) return KEY_NAMES[code];
  if (code.startsWith('Numpad')) return `Num ${code.slice(6)}`;
  return code.replace(/^(Key|Digit)/, '');
}

export function comboText(combo: Combo | null | undefined, mac = onMac()): string {
  if (!combo) return '—';
  const parts = [combo.ctrl ? (mac ? '⌘' : 'Ctrl') : null, combo.shift ? 'Shift' : null, combo.alt ? (mac ? '⌥' : 'Alt') : null, keyName(combo.code)];
  return parts.filter(Boolean).join(' + ');
}

const ARIA_KEYS: Record<string, string> = { Slash: '/', Quote: "'", Backquote: '`', Equal: '=', Minus: '-', Space: 'Space' };

function ariaCombo(combo: Combo): string {
  const key = ARIA_KEYS[combo.code] ?? combo.code.replace(/^(Key|Digit)/, '');
  return [combo.ctrl ? 'Control' : null, combo.shift ? 'Shift' : null, combo.alt ? 'Alt' : null, key].filter(Boolean).join('+');
}

/** The `aria-keyshortcuts` value of an entry; app-only combinations count only inside the shell. */
export function ariaKeyshortcuts(id: string, shell: boolean): string | undefined {
  const entry = shortcutById(id);
  if (!entry) return undefined;
  const value = combosOf(entry)
    .filter((combo) => shell || !combo.appOnly)
    .map(ariaCombo)
    .join(' ');
  return value || undefined;
}
