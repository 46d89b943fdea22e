import { describe, expect, it } from 'vitest';
import { chosenDevice, listDevices, shownDevice } from './audioDevices';

const device = (deviceId: string, kind: MediaDeviceKind, label = '') => ({ deviceId, kind, label });
const ALL = [device('default', 'audioinput', 'По умолчанию'), device('usb', 'audioinput'), device('', 'audioinput'), device('spk', 'audiooutput')];

describe('the quick audio menu\'s devices', () => {
  it('lists one kind, naming unlabelled devices by their place', () => {
    expect(listDevices('input', ALL)).toEqual([
      { id: 'default', name: 'По умолчанию' },
      { id: 'usb', name: 'Микрофон 2' },
    ]);
    expect(listDevices('output', ALL)).toEqual([{ id: 'spk', name: 'Динамики 1' }]);
  });

  it.each([
    ['the stored one while listed', 'usb', 'usb'],
    ['the default when the stored one is gone', 'gone', 'default'],
    ['the default with nothing stored', null, 'default'],
  ])('chooses %s', (_, stored, chosen) => {
    expect(chosenDevice(listDevices('input', ALL), stored)).toBe(chosen);
  });

  it('falls back to the first without a default, and says why nothing is shown', () => {
    const outputs = listDevices('output', ALL);
    expect(chosenDevice(outputs, null)).toBe('spk');
    expect(shownDevice(outputs, 'spk', false)).toBe('Динамики 1');
    expect([shownDevice([], null, true), shownDevice([], null, false)]).toEqual(['Список устройств недоступен', 'Список закрыт браузером']);
  });
});
