import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MIC_PIN_PERIOD_MS, MicPin, pinWanted, type LiveInput } from './micPin';

const headset = { kind: 'audioinput', deviceId: 'headset', groupId: 'g-headset' } as const;
const builtIn = { kind: 'audioinput', deviceId: 'built-in', groupId: 'g-laptop' } as const;
const onBuiltIn: LiveInput = { deviceId: 'built-in', groupId: 'g-laptop' };

describe('whether the pin tick returns to the stored microphone', () => {
  it.each([
    ['the capture fell to another device of another group', 'headset', 0, onBuiltIn, [headset, builtIn], true],
    ['the second attempt', 'headset', 1, onBuiltIn, [headset, builtIn], true],
    ['after two attempts', 'headset', 2, onBuiltIn, [headset, builtIn], false],
    ['the stored device is still missing', 'headset', 0, onBuiltIn, [builtIn], false],
    ['the capture already runs on it', 'headset', 0, { deviceId: 'headset', groupId: 'g-headset' }, [headset, builtIn], false],
    ['another input of the same group', 'headset', 0, { deviceId: 'headset-2', groupId: 'g-headset' }, [headset], false],
    ['the system default is stored', 'default', 0, onBuiltIn, [builtIn], false],
    ['the communications device is stored', 'communications', 0, onBuiltIn, [builtIn], false],
    ['nothing is stored', null, 0, onBuiltIn, [builtIn], false],
    ['no live capture', 'headset', 0, null, [headset], false],
    ['an output of that id does not count', 'headset', 0, onBuiltIn, [{ ...headset, kind: 'audiooutput' }], false],
  ] as const)('%s', (_name, stored, attempts, live, devices, wanted) => {
    expect(pinWanted(stored, attempts, live, [...devices])).toBe(wanted);
  });
});

describe('the pin tick', () => {
  let pins: string[];
  let devices: (typeof headset | typeof builtIn)[];
  let pin: MicPin;

  beforeEach(() => {
    vi.useFakeTimers();
    pins = [];
    devices = [builtIn];
    pin = new MicPin({ stored: () => 'headset', live: () => onBuiltIn, devices: async () => devices, pin: async (id) => void pins.push(id) });
    pin.start();
  });

  afterEach(() => {
    pin.stop();
    vi.useRealTimers();
  });

  it('tries every 15 s while the stored device is present, at most twice, and again after a devicechange', async () => {
    await vi.advanceTimersByTimeAsync(MIC_PIN_PERIOD_MS);
    expect(pins).toEqual([]);
    devices = [headset, builtIn];
    await vi.advanceTimersByTimeAsync(MIC_PIN_PERIOD_MS - 1);
    expect(pins).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(pins).toEqual(['headset']);
    await vi.advanceTimersByTimeAsync(MIC_PIN_PERIOD_MS * 3);
    expect(pins).toEqual(['headset', 'headset']);
    pin.resetAttempts();
    await vi.advanceTimersByTimeAsync(MIC_PIN_PERIOD_MS);
    expect(pins).toHaveLength(3);
  });

  it('stops with the call', async () => {
    devices = [headset];
    pin.stop();
    await vi.advanceTimersByTimeAsync(MIC_PIN_PERIOD_MS * 2);
    expect(pins).toEqual([]);
  });
});
