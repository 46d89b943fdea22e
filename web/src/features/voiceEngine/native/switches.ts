// The device switches of the native sound: "0" is off, anything else (or an unreadable store) on.
import { settings } from '../engineSettings';

export const nativeVoiceSwitchOn = (): boolean => settings.nativeVoice !== '0';
export const systemEchoSwitchOn = (): boolean => settings.systemEcho !== '0';
