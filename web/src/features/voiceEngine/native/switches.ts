// The device switches of the native sound: "0" is off, anything else (or an unreadable store) on.
import { STORAGE_KEYS } from '../../../shared/storageKeys';

export const NATIVE_VOICE_KEY = 'quoval_native_voice';
export const SYSTEM_ECHO_KEY = STORAGE_KEYS.systemEcho;

function switchOn(key: string): boolean {
  try {
    return localStorage.getItem(key) !== '0';
  } catch {
    return true;
  }
}

function setSwitch(key: string, on: boolean): void {
  try {
    localStorage.setItem(key, on ? '1' : '0');
  } catch {
    // A store that refuses writes keeps the switch on, as reading it says.
  }
}

export const nativeVoiceSwitchOn = (): boolean => switchOn(NATIVE_VOICE_KEY);
export const setNativeVoiceSwitch = (on: boolean): void => setSwitch(NATIVE_VOICE_KEY, on);
export const systemEchoSwitchOn = (): boolean => switchOn(SYSTEM_ECHO_KEY);
export const setSystemEchoSwitch = (on: boolean): void => setSwitch(SYSTEM_ECHO_KEY, on);
