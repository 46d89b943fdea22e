// The texts of global input bindings: a key combination from a page key, and how every form of
// binding is shown to the user.

const NAMED_CODES: Record<string, string> = {
  Space: 'Space',
  Enter: 'Enter',
  Escape: 'Escape',
  Tab: 'Tab',
  Insert: 'Insert',
  Delete: 'Delete',
  Home: 'Home',
  End: 'End',
  PageUp: 'PageUp',
  PageDown: 'PageDown',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
  Backquote: '`',
  Minus: '-',
  Equal: '=',
  BracketLeft: '[',
  BracketRight: ']',
  Semicolon: ';',
  Quote: "'",
  Comma: ',',
  Period: '.',
  Slash: '/',
  Backslash: '\\',
};

const MODIFIER_CODE = /^(Control|Shift|Alt|Meta|OS)(Left|Right)?$/;

export const HID_BINDING = /^H:1:[0-9a-f]{4}:[0-9a-f]{4}:[0-9a-f]{8}:\d+\.(\d+):(?:b(\d+)|h(\d+)([urdl]))(?::(.*))?$/;

/** A modifier key pressed on its own, which never becomes a binding. */
export const isLoneModifier = (code: string): boolean => MODIFIER_CODE.test(code);

/** The key's name for a system shortcut, from its physical code; null for a key that has none. */
export function keyName(code: string): string | null {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1];
  const digit = /^Digit([0-9])$/.exec(code);
  if (digit) return digit[1];
  const fn = /^F([1-9]|1[0-9]|2[0-4])$/.exec(code);
  if (fn) return code;
  return NAMED_CODES[code] ?? null;
}

type KeyPress = Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey'>;

/** "A:{modifiers+key}" for a key with a name, else null. */
export function acceleratorOf(event: KeyPress): string | null {
  if (isLoneModifier(event.code)) return null;
  const name = keyName(event.code);
  if (name === null) return null;
  const parts = [event.ctrlKey && 'Control', event.shiftKey && 'Shift', event.altKey && 'Alt', event.metaKey && 'Super', name].filter(Boolean);
  return `A:${parts.join('+')}`;
}

const MOUSE_NAMES: Record<string, string> = { Left: 'левая', Right: 'правая', Middle: 'средняя' };
const MOUSE_BUTTONS: Record<string, number> = { Left: 0, Middle: 1, Right: 2 };
const HAT_DIRECTIONS: Record<string, string> = { u: 'вверх', r: 'вправо', d: 'вниз', l: 'влево' };

/** The page's mouse button number of a "B:" binding, or null. */
export function mouseButtonOf(binding: string): number | null {
  if (!binding.startsWith('B:')) return null;
  const name = binding.slice(2);
  const side = /^Unknown\((\d+)\)$/.exec(name);
  if (side) return Number(side[1]) + 2;
  return MOUSE_BUTTONS[name] ?? null;
}

/** "{device} · {control}" of a controller binding, or null when the text is not one. */
export function hidLabel(binding: string): string | null {
  const match = HID_BINDING.exec(binding);
  if (!match) return null;
  const [, sub, button, hat, direction, name] = match;
  const device = name ? name : 'Контроллер';
  const control = button !== undefined ? `кнопка ${button}` : `крестовина${Number(sub) > 1 ? ` ${hat}` : ''} ${HAT_DIRECTIONS[direction]}`;
  return `${device} · ${control}`;
}

// The accelerator's parts as people call the keys; the stored binding keeps the system's names.
const SHOWN_PARTS: Record<string, string> = { Control: 'Ctrl', Super: 'Win', Space: 'Пробел', Escape: 'Esc', PageUp: 'PgUp', PageDown: 'PgDn', Up: '↑', Down: '↓', Left: '←', Right: '→' };

export function bindingLabel(binding: string): string {
  if (binding === '') return 'Не задано';
  if (binding.startsWith('A:'))
    return binding
      .slice(2)
      .split('+')
      .map((part) => SHOWN_PARTS[part] ?? part)
      .join(' + ');
  if (binding.startsWith('H:')) return hidLabel(binding) ?? 'Кнопка контроллера';
  if (binding.startsWith('B:')) {
    const name = binding.slice(2);
    const side = /^Unknown\((\d+)\)$/.exec(name);
    if (side) return `Мышь: боковая ${side[1]}`;
    return `Мышь: ${MOUSE_NAMES[name] ?? name}`;
  }
  return binding.startsWith('K:') ? binding.slice(2) : binding;
}
