// The page's own voice keys: the mute and deafen bindings, and the push-to-talk key in "ptt" mode;
// in the desktop shell also its global keys, which work while another application has focus.
import { resetGlobalInput, startGlobalInput } from '../../services/desktop/globalInput';
import { globalKeysHost } from './globalKeys';
import { applyMicToRoom, pushToTalk, toggleDeafen, toggleMute } from './microphone';
import { saveSetting } from './settings';
import type { KeyBinding } from './storedSettings';
import { setVoice, voice } from './voiceCell';
import { STORAGE_KEYS } from '../../shared/storageKeys';

function typing(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  if (!element || typeof element.closest !== 'function') return false;
  return element.isContentEditable || element.closest('textarea, input, select, [contenteditable="true"]') !== null;
}

export function matchesBinding(event: KeyboardEvent, binding: KeyBinding | null): boolean {
  if (!binding || event.code !== binding.code) return false;
  return (event.ctrlKey || event.metaKey) === binding.ctrl && event.shiftKey === binding.shift && event.altKey === binding.alt;
}

const hasModifier = (binding: KeyBinding) => binding.ctrl || binding.shift || binding.alt;

function onHotkey(event: KeyboardEvent): void {
  if (event.repeat) return;
  const { muteKey, deafenKey } = voice();
  const binding = matchesBinding(event, muteKey) ? muteKey : matchesBinding(event, deafenKey) ? deafenKey : null;
  if (!binding) return;
  // While typing, only a combination acts: a bare letter is the user's text.
  if (typing(event.target) && !hasModifier(binding)) return;
  event.preventDefault();
  if (binding === muteKey) toggleMute();
  else toggleDeafen();
}

let hotkeysOn = false;

export function attachVoiceHotkeys(): void {
  if (hotkeysOn || typeof window === 'undefined') return;
  hotkeysOn = true;
  window.addEventListener('keydown', onHotkey);
}

export function detachVoiceHotkeys(): void {
  hotkeysOn = false;
  window.removeEventListener('keydown', onHotkey);
  removePttListeners();
  resetGlobalInput();
}

/** During a call in push-to-talk mode its key talks wherever the focus is, outside a field being typed in. */
export function isPushToTalkKey(event: KeyboardEvent): boolean {
  const now = voice();
  return now.inputMode === 'ptt' && now.connected && event.code === now.pttKey && !typing(event.target);
}

const onPttDown = (event: KeyboardEvent) => {
  if (event.code !== voice().pttKey || typing(event.target)) return;
  // The key talks and never types, held down or not.
  if (voice().connected) event.preventDefault();
  if (!event.repeat) pushToTalk(true);
};
const onPttUp = (event: KeyboardEvent) => {
  if (event.code === voice().pttKey) pushToTalk(false);
};
const onBlur = () => pushToTalk(false, true);

function removePttListeners(): void {
  window.removeEventListener('keydown', onPttDown);
  window.removeEventListener('keyup', onPttUp);
  window.removeEventListener('blur', onBlur);
}

export function setInputMode(mode: 'voice' | 'ptt'): void {
  saveSetting(STORAGE_KEYS.inputMode, mode);
  removePttListeners();
  if (mode === 'ptt') {
    window.addEventListener('keydown', onPttDown);
    window.addEventListener('keyup', onPttUp);
    window.addEventListener('blur', onBlur);
  }
  setVoice({ inputMode: mode, pttHeld: false });
  if (voice().connected) applyMicToRoom();
}

/** After sign-in: the key listeners again, as the stored mode wants them, and the shell's bindings. */
export function restoreVoiceHotkeys(): void {
  attachVoiceHotkeys();
  if (voice().inputMode === 'ptt') setInputMode('ptt');
  void startGlobalInput(globalKeysHost);
}
