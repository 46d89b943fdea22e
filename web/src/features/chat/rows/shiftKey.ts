// Whether Shift is held right now: a menu choice carries no event of its own to ask.
let held = false;

if (typeof window !== 'undefined') {
  const note = (event: KeyboardEvent | MouseEvent) => (held = event.shiftKey);
  for (const type of ['keydown', 'keyup', 'pointerdown', 'click'] as const) window.addEventListener(type, note, true);
  window.addEventListener('blur', () => (held = false));
}

export const shiftHeld = (): boolean => held;
