// The in-window mute and deafen keys: a key press read as a combination, its text, and whether
// another shortcut or the other voice key already has it.
import { comboText, entryUsing, sameCombo } from '../../../../window/shortcuts/combos';
import type { KeyBinding } from '../../../../store/voice';

export type VoiceKey = 'mute' | 'deafen';

export const VOICE_KEY_LABELS: Record<VoiceKey, string> = { mute: 'Выключить микрофон', deafen: 'Выключить звук' };

const MODIFIER = /^(Control|Shift|Alt|Meta|OS)(Left|Right)?$/;

/** The combination of a key press; null for a modifier pressed alone. A Latin letter comes from the typed character. */
export function comboOfPress(event: Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>): KeyBinding | null {
  if (MODIFIER.test(event.code) || MODIFIER.test(event.key)) return null;
  const code = /^[a-z]$/i.test(event.key) ? `Key${event.key.toUpperCase()}` : event.code;
  if (code === '') return null;
  return { ctrl: event.ctrlKey || event.metaKey, shift: event.shiftKey, alt: event.altKey, code };
}

/** The combination as the window's shortcut list names keys: "Ctrl + Shift + M", "Alt + Пробел". */
export const windowKeyText = (combo: KeyBinding | null): string => comboText(combo);

/** The refusal shown while capturing, or null when the combination is free for `which`. */
export function takenBy(which: VoiceKey, combo: KeyBinding, other: KeyBinding | null): string | null {
  const holder = other && sameCombo(other, combo) ? VOICE_KEY_LABELS[which === 'mute' ? 'deafen' : 'mute'] : entryUsing(combo, which)?.label;
  return holder ? `${windowKeyText(combo)} уже у «${holder}». Нажмите другое сочетание или Esc.` : null;
}
