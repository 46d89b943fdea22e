// The shell's global bindings as the hotkeys and voice pages show them: the button's text, the
// capture's refusal, and the controller state the rows follow.
import { useSyncExternalStore } from 'react';
import { SHELL_UNAVAILABLE } from '../../../../services/desktop/bindingCapture';
import { bindingLabel, hidLabel } from '../../../../services/desktop/bindingText';
import { hidState, subscribeHidState, type HidState } from '../../../../services/desktop/globalInput';

export const useHidState = (): HidState => useSyncExternalStore(subscribeHidState, hidState);

/** A controller binding reads control first, then the device; the tooltip keeps the full text. */
export function bindingButtonText(binding: string): string {
  const hid = binding.startsWith('H:') ? hidLabel(binding) : null;
  if (!hid) return bindingLabel(binding);
  const [device, control] = hid.split(' · ');
  return `${control} · ${device}`;
}

/** The device name of a controller binding, as its label shows it. */
export const controllerName = (binding: string): string => (hidLabel(binding) ?? '').split(' · ')[0];

/** What a failed capture says; a capture the user replaced says nothing. */
export function captureFailureText(reason: string): string | null {
  if (reason === 'cancelled') return null;
  if (reason === 'unfocused') return 'Окно было не в фокусе — нажмите «задать» и не переключайтесь.';
  if (reason === SHELL_UNAVAILABLE) return 'Оболочка приложения недоступна.';
  return 'Клавишу не поймали. Нажмите «задать» и нажмите клавишу ещё раз.';
}
