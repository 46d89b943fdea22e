// The microphones and outputs the quick audio menu lists: their names, which one is chosen, and what
// the menu shows as the current one.
import { noLabelledMicsText, outputsWithMicrophoneText } from '../../../services/refusals/deviceTexts';
export type AudioKind = 'input' | 'output';

export interface ListedDevice {
  id: string;
  name: string;
}

const NUMBERED: Record<AudioKind, string> = { input: 'Микрофон', output: 'Динамики' };

/** A device without a label is named by its place in the list, from 1. */
export function listDevices(kind: AudioKind, devices: readonly Pick<MediaDeviceInfo, 'deviceId' | 'kind' | 'label'>[]): ListedDevice[] {
  const flow = kind === 'input' ? 'audioinput' : 'audiooutput';
  return devices
    .filter((device) => device.kind === flow && device.deviceId !== '')
    .map((device, index) => ({ id: device.deviceId, name: device.label || `${NUMBERED[kind]} ${index + 1}` }));
}

/** The stored choice while it is listed, else the system's default, else the first. */
export function chosenDevice(list: readonly ListedDevice[], stored: string | null): string | null {
  if (stored && list.some((device) => device.id === stored)) return stored;
  if (list.some((device) => device.id === 'default')) return 'default';
  return list[0]?.id ?? null;
}

/** What the menu shows as the current device, or why there is none to show. */
export function shownDevice(list: readonly ListedDevice[], chosen: string | null, inShell: boolean): string {
  const device = list.find((item) => item.id === chosen);
  if (device) return device.name;
  return inShell ? 'Список устройств недоступен' : 'Список закрыт браузером';
}

/** Why a kind of device has no list yet. */
export function noDevicesText(kind: AudioKind): string {
  return kind === 'input' ? noLabelledMicsText() : outputsWithMicrophoneText();
}
