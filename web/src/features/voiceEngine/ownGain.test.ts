// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OwnGain, type OwnGainProcessor } from './ownGain';

/** A capture whose browser gain follows the profile applied last, unless the browser ignores it. */
function rig(options: { ownActive?: boolean; browserIgnores?: boolean; processor?: boolean; browserGain?: boolean } = {}) {
  const raw = { readyState: 'live', settings: { autoGainControl: options.browserGain ?? false } as MediaTrackSettings, getSettings: () => raw.settings };
  let ownActive = options.ownActive ?? true;
  let processingWanted = true;
  const processor: OwnGainProcessor = { isAlive: () => true, ownAgcActive: () => ownActive };
  const reapplied: boolean[] = [];
  const rebuilds: number[] = [];
  const gain = new OwnGain({
    processor: () => (options.processor === false ? null : processor),
    raw: () => raw as unknown as MediaStreamTrack,
    processingWanted: () => processingWanted,
    reapplyProfile: async () => {
      const browser = gain.captureAgcWanted();
      reapplied.push(browser);
      if (!options.browserIgnores) raw.settings = { autoGainControl: browser };
      // The processor built again on the new capture runs its own gain when the browser's is off.
      ownActive = raw.settings.autoGainControl === false;
    },
    rebuild: () => rebuilds.push(1),
  });
  return { gain, raw, reapplied, rebuilds, setOwnActive: (on: boolean) => (ownActive = on), setProcessingWanted: (on: boolean) => (processingWanted = on) };
}

let warnings: unknown[][];

beforeEach(() => {
  localStorage.setItem('quoval_audio_agc', '1');
  vi.stubGlobal('navigator', { ...navigator, mediaDevices: { getSupportedConstraints: () => ({ autoGainControl: true }) } });
  warnings = [];
  vi.spyOn(console, 'warn').mockImplementation((...args: unknown[]) => void warnings.push(args));
});

afterEach(() => {
  localStorage.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const lostFor = () => warnings.filter((w) => w[0] === '[mic] §845 своя АРУ не встала — до конца звонка браузерная').map((w) => w[1]);

describe('own gain control in a call', () => {
  it.each([
    ['own gain wanted with processing', {}, false],
    ['own gain switched off on this device', { quoval_own_agc: '0' }, true],
    ['no automatic gain wanted at all', { quoval_audio_agc: '0' }, false],
  ])('asks the browser for its gain: %s', (_, stored, browser) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect(rig().gain.captureAgcWanted()).toBe(browser);
  });

  it('a processor whose own gain runs leaves the capture alone', async () => {
    const r = rig();
    await r.gain.своюАРУНаМесте();
    expect(r.reapplied).toEqual([]);
    expect(lostFor()).toEqual([]);
  });

  it('moves to a capture without the browser gain once; a second need of it gives the work to the browser', async () => {
    const r = rig({ ownActive: false, browserGain: true });
    await r.gain.своюАРУНаМесте();
    expect(r.reapplied).toEqual([false]);
    expect(r.raw.settings.autoGainControl).toBe(false);
    // The next capture came with the browser's gain again.
    r.raw.settings = { autoGainControl: true };
    r.setOwnActive(false);
    await r.gain.своюАРУНаМесте();
    expect(lostFor()).toEqual(['перенос на захват без браузерной не удался']);
    expect(r.reapplied).toEqual([false, true]);
  });

  it.each([
    ['the browser keeps its gain on the new capture', { ownActive: false, browserGain: true, browserIgnores: true }, 'браузер не выключил свою АРУ на захвате'],
    ['the processor came up without its own gain', { ownActive: false }, 'обработчик собрался без своей'],
    ['no processor stands on a capture without the browser gain', { processor: false }, 'обработчика нет'],
  ])('fails once and for the rest of the call when %s', async (_, options, reason) => {
    const r = rig(options);
    await r.gain.своюАРУНаМесте();
    expect(lostFor()).toEqual([reason]);
    expect(r.reapplied.at(-1)).toBe(true);
    expect(r.gain.captureAgcWanted()).toBe(true);
    // A rebuild that brings own gain back changes nothing: the browser keeps the work.
    r.setOwnActive(true);
    r.raw.settings = { autoGainControl: false };
    await r.gain.своюАРУНаМесте();
    r.gain.своюАРУПотеряли('again');
    expect(lostFor()).toEqual([reason]);
    expect(r.gain.captureAgcWanted()).toBe(true);
  });

  it('gives the browser its gain back once processing is no longer wanted, once per capture', async () => {
    const r = rig({ processor: false, browserIgnores: true });
    r.setProcessingWanted(false);
    await r.gain.своюАРУНаМесте();
    await r.gain.своюАРУНаМесте();
    expect(r.reapplied).toEqual([true]);
    expect(lostFor()).toEqual([]);
  });

  it('checks asked for while one runs are covered by it', async () => {
    const r = rig({ ownActive: false, browserGain: true });
    await Promise.all([r.gain.своюАРУНаМесте(), r.gain.своюАРУНаМесте()]);
    expect(r.reapplied).toEqual([false]);
  });

  it.each([
    ['runs its own gain on a capture with the browser gain', true, true, 1],
    ['lacks its own gain on a capture without the browser gain', false, false, 1],
    ['matches its capture', true, false, 0],
  ])('rebuilds the processor that %s', (_, ownActive, browserGain, rebuilds) => {
    const r = rig({ ownActive, browserGain });
    r.gain.сверитьСвоюАРУ();
    expect(r.rebuilds.length).toBe(rebuilds);
  });
});
