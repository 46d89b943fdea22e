// Which device name the native engine gets for the user's choice of a page device: null for the
// system default, the endpoint id as it is, else the device's label when it is unambiguous.
import { NativeDeviceSelectionError } from './errors';
import { storedInputDevice, storedOutputDevice } from '../micProfile';

export type DeviceFlow = 'input' | 'output';

const ENDPOINT = /^\{0\.0\.[01]\.00000000\}\.\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\}$/i;
const HARDWARE_ID = / \([0-9a-f]{4}:[0-9a-f]{4}\)$/i;
const ROLE_PREFIX = /^(default|communications|по умолчанию|связь) - /i;
const PSEUDO_IDS = new Set(['', 'default', 'communications']);

export const normaliseLabel = (label: string): string => label.replace(HARDWARE_ID, '').replace(ROLE_PREFIX, '');

export async function resolveNativeDevice(flow: DeviceFlow, requested?: string | null, enumerate = () => navigator.mediaDevices.enumerateDevices()): Promise<string | null> {
  const wanted = requested || (flow === 'input' ? storedInputDevice() : storedOutputDevice());
  if (!wanted || wanted === 'default') return null;
  if (wanted === 'communications') throw new NativeDeviceSelectionError();
  if (ENDPOINT.test(wanted)) return wanted;
  let devices: MediaDeviceInfo[];
  try {
    devices = await enumerate();
  } catch {
    throw new NativeDeviceSelectionError();
  }
  const kind = flow === 'input' ? 'audioinput' : 'audiooutput';
  const same = devices.filter((device) => device.kind === kind);
  const device = same.find((candidate) => candidate.deviceId === wanted);
  if (!device) return null;
  if (!device.label) throw new NativeDeviceSelectionError();
  const label = normaliseLabel(device.label);
  const rivals = same.filter((other) => other !== device && !PSEUDO_IDS.has(other.deviceId)).map((other) => normaliseLabel(other.label));
  if (rivals.some((other) => other === label || other.endsWith(` - ${label}`))) throw new NativeDeviceSelectionError();
  return label;
}
