// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { resolveNativeDevice } from './deviceResolution';

const device = (kind: MediaDeviceKind, deviceId: string, label: string) => ({ kind, deviceId, label, groupId: '' }) as MediaDeviceInfo;
const OUTPUTS = [
  device('audiooutput', 'default', 'Default - Speakers (1234:abcd)'),
  device('audiooutput', 'communications', 'Communications - Speakers (1234:abcd)'),
  device('audiooutput', 'spk', 'Speakers (1234:abcd)'),
  device('audiooutput', 'hdmi', 'LG TV'),
  device('audiooutput', 'hdmi-2', 'LG TV'),
  device('audiooutput', 'usb', 'Headset'),
  device('audiooutput', 'usb-2', 'Realtek - Headset'),
  device('audiooutput', 'blank', ''),
  device('audioinput', 'mic', 'Speakers (1234:abcd)'),
];
const enumerate = async () => OUTPUTS;
const AMBIGUOUS = 'Не удалось однозначно определить выбранное устройство звука.';

beforeEach(() => localStorage.clear());

describe('the native device for a page device', () => {
  it.each<[string, string | null, string | null]>([
    ['nothing chosen', null, null],
    ['the default', 'default', null],
    ['a device with its role and hardware id removed', 'spk', 'Speakers'],
    ['a Windows endpoint id as it is', '{0.0.0.00000000}.{A1B2C3D4-0000-1111-2222-333344445555}', '{0.0.0.00000000}.{A1B2C3D4-0000-1111-2222-333344445555}'],
    ['a device that is gone', 'unplugged', null],
  ])('%s', async (_name, wanted, expected) => {
    expect(await resolveNativeDevice('output', wanted, enumerate)).toBe(expected);
  });

  it.each([
    ['the communications device', 'communications'],
    ['an output label present twice', 'hdmi'],
    ['a label another one ends in after " - "', 'usb'],
    ['a device without a label', 'blank'],
  ])('refuses %s', async (_name, wanted) => {
    await expect(resolveNativeDevice('output', wanted, enumerate)).rejects.toThrow(AMBIGUOUS);
  });

  it('reads the stored output device, and refuses when the list cannot be read', async () => {
    localStorage.setItem('quoval_output_device', 'hdmi-2');
    await expect(resolveNativeDevice('output', null, enumerate)).rejects.toThrow(AMBIGUOUS);
    localStorage.setItem('quoval_input_device', 'mic');
    await expect(resolveNativeDevice('input', undefined, () => Promise.reject(new Error('no')))).rejects.toThrow(AMBIGUOUS);
    expect(await resolveNativeDevice('input', undefined, enumerate)).toBe('Speakers');
  });
});
