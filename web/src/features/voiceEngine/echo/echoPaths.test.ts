// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { STORAGE_KEYS } from '../../../shared/storageKeys';

const DAY = 86_400_000;
type Paths = typeof import('./echoPaths');
type Store = typeof import('./echoStore');
let paths: Paths;
let store: Store;

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  store = await import('./echoStore');
  paths = await import('./echoPaths');
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  localStorage.clear();
});

const device = (kind: string, deviceId: string, label: string, groupId = ''): import('./echoPaths').DeviceEntry => ({ kind, deviceId, label, groupId });

describe('echo verdicts per device pair', () => {
  it('reads a clean verdict 8 days old, or one from the future, as uncertain', () => {
    const now = Date.now();
    store.savePath('mic→old', 'clean', now - 8 * DAY);
    store.savePath('mic→new', 'clean', now - DAY);
    store.savePath('mic→ahead', 'clean', now + DAY);
    expect(paths.verdictFor('mic→old', now)).toBe('uncertain');
    expect(paths.verdictFor('mic→new', now)).toBe('clean');
    expect(paths.verdictFor('mic→ahead', now)).toBe('uncertain');
  });

  it('keeps eight pairs: a ninth evicts the oldest', () => {
    for (let i = 0; i < 9; i += 1) store.savePath(`mic→out${i}`, 'echo', 1000 + i);
    const kept = store.loadPaths();
    expect(Object.keys(kept)).toHaveLength(8);
    expect(kept['mic→out0']).toBeUndefined();
    expect(kept['mic→out8']).toEqual({ verdict: 'echo', at: 1008 });
  });

  it('still answers "echo" for a key whose write storage refused, until a write of it succeeds', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    store.savePath('mic→spk', 'echo');
    store.savePath('mic→hp', 'clean');
    expect(paths.verdictFor('mic→spk')).toBe('echo');
    expect(paths.verdictFor('mic→hp')).toBeNull();
    expect(paths.needsMeasurement('mic→spk')).toBe(false);
    setItem.mockRestore();
    store.savePath('mic→spk', 'clean');
    expect(paths.verdictFor('mic→spk')).toBe('clean');
  });

  it.each([
    ['not JSON', '{oops'],
    ['an array', '[1,2]'],
    ['a number', '7'],
  ])('reads a corrupt stored value (%s) as empty and writes over it', (_, text) => {
    localStorage.setItem(STORAGE_KEYS.echoPaths, text);
    expect(store.loadPaths()).toEqual({});
    store.savePath('a→b', 'echo', 5);
    expect(store.loadPaths()).toEqual({ 'a→b': { verdict: 'echo', at: 5 } });
  });

  it('ignores entries with another verdict or a time that is not finite', () => {
    localStorage.setItem(STORAGE_KEYS.echoPaths, JSON.stringify({ a: { verdict: 'maybe', at: 1 }, b: { verdict: 'echo', at: null }, c: { verdict: 'clean', at: 3 } }));
    expect(store.loadPaths()).toEqual({ c: { verdict: 'clean', at: 3 } });
  });
});

describe('aliases and automatic echo cancellation', () => {
  const devices = [
    device('audiooutput', 'default', 'Default - Speakers (Realtek Audio)', 'g1'),
    device('audiooutput', 'spk', 'Speakers (Realtek Audio)', 'g1'),
    device('audiooutput', 'hp', 'Headphones', 'g2'),
    device('audioinput', 'default', 'Default - Microphone (USB)', 'g3'),
    device('audioinput', 'usb', 'Microphone (USB)', 'g3'),
  ];

  it('resolves "Default - Speakers (Realtek Audio)" to the device labelled Speakers (Realtek Audio)', () => {
    expect(paths.physicalBehind(devices, 'audiooutput', 'default')).toBe('spk');
    paths.rememberDefaults(devices);
    expect(paths.devicePairKey('', 'default')).toBe('usb→spk');
    expect(paths.physicalCaptureDevice({ deviceId: 'default', groupId: 'g3' })).toBe('usb');
    expect(paths.physicalCaptureDevice({ deviceId: 'default', groupId: 'other' })).toBeNull();
  });

  it('on a desktop with a keyed, unmoved pair an uncertain verdict asks for no echo cancellation; on a phone it does', () => {
    localStorage.setItem('quoval_input_device', 'usb');
    localStorage.setItem('quoval_output_device', 'hp');
    expect(paths.echoCancellationWanted()).toBe(false);
    vi.stubGlobal('navigator', { userAgent: 'Mozilla/5.0 (Linux; Android 14)', maxTouchPoints: 5 });
    expect(paths.echoCancellationWanted()).toBe(true);
  });

  it('an echo heard on the unknown default output raises the flag that keeps echo cancellation on', () => {
    localStorage.setItem('quoval_input_device', 'usb');
    localStorage.setItem('quoval_output_device', 'hp');
    expect(paths.rememberEchoHeard({ deviceId: 'usb' }, 'default')).toBe(false);
    expect(paths.autoEchoCancellation('uncertain', false, true)).toBe(true);
    expect(paths.echoCancellationWanted()).toBe(true);
    paths.endCallOutput();
    expect(paths.echoCancellationWanted()).toBe(false);
  });

  it('remembers "echo" for a keyed capture pair, which then always asks for cancellation', () => {
    expect(paths.rememberEchoHeard({ deviceId: 'usb' }, 'hp')).toBe(true);
    expect(paths.verdictForCapture({ deviceId: 'usb' }, 'hp')).toBe('echo');
    expect(paths.echoCancellationWantedForCapture({ deviceId: 'usb' }, 'hp')).toBe(true);
    expect(paths.verdictForCapture({ deviceId: 'usb' }, undefined)).toBeNull();
  });

  it('counts the output as moved in a call only when its physical device changed', () => {
    localStorage.setItem('quoval_output_device', 'hp');
    expect(paths.outputMoved()).toBe(false);
    paths.beginCallOutput();
    expect(paths.outputMoved()).toBe(false);
    localStorage.setItem('quoval_output_device', 'spk');
    expect(paths.outputMoved()).toBe(true);
    paths.endCallOutput();
    localStorage.setItem('quoval_output_device', 'default');
    paths.beginCallOutput();
    localStorage.setItem('quoval_output_device', 'communications');
    expect(paths.outputMoved()).toBe(false);
    paths.markOutputMoved();
    expect(paths.outputMoved()).toBe(true);
  });

  it('needs a measurement in automatic mode for an unknown or uncertain pair only', () => {
    store.savePath('a→b', 'echo');
    store.savePath('a→c', 'uncertain');
    expect(paths.needsMeasurement('a→b')).toBe(false);
    expect(paths.needsMeasurement('a→c')).toBe(true);
    expect(paths.needsMeasurement('a→d')).toBe(true);
    localStorage.setItem('quoval_audio_ec', '1');
    expect(paths.needsMeasurement('a→d')).toBe(false);
  });
});

describe('the box echo step switch', () => {
  it.each([
    [null, 'Mozilla/5.0 (X11; Linux x86_64)', true],
    ['0', 'Mozilla/5.0 (X11; Linux x86_64)', false],
    ['1', 'Mozilla/5.0 (iPad; CPU OS 17_0)', false],
  ])('key %s on %s allows it: %s', async (value, userAgent, allowed) => {
    const { эхоСтупеньРазрешена } = await import('./echoMode');
    if (value !== null) localStorage.setItem('quoval_aec_restore', value);
    vi.stubGlobal('navigator', { userAgent });
    expect(эхоСтупеньРазрешена()).toBe(allowed);
  });
});
