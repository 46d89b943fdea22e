import { beforeEach, describe, expect, it } from 'vitest';
import { captureMatches, captureMismatches } from './captureChecks';
import { gateCalibrationKey, readGateSetting } from './gateSetting';

const store = new Map<string, string>();
beforeEach(() => {
  store.clear();
  (globalThis as { localStorage?: unknown }).localStorage = { getItem: (k: string) => store.get(k) ?? null };
});

const full = { echoCancellation: true, noiseSuppression: false, autoGainControl: false, voiceIsolation: false, sampleRate: 48000 };
const fakeTrack = (settings: Record<string, unknown>, constraints: Record<string, unknown> = {}) =>
  ({ getSettings: () => settings, getConstraints: () => constraints }) as unknown as MediaStreamTrack;

describe('capture keys and checks', () => {
  it.each([
    [null, { auto: true, thresholdDb: -45 }],
    ['0', { auto: true, thresholdDb: -45 }],
    ['loud', { auto: true, thresholdDb: -45 }],
    ['-50', { auto: false, thresholdDb: -50 }],
    ['-75', { auto: false, thresholdDb: -60 }],
  ])('reads the stored gate setting %o as %o', (stored, setting) => {
    if (stored !== null) store.set('quoval_gate_threshold', stored);
    expect(readGateSetting()).toEqual(setting);
  });

  it('keys a capture by device, group and processing, never a bare "default", and never shares an incomplete one', () => {
    expect(gateCalibrationKey(fakeTrack({ deviceId: 'default', ...full }), 'rnnoise:48000')).toBeNull();
    const a = gateCalibrationKey(fakeTrack({ deviceId: 'mic', groupId: 'g', ...full }), 'rnnoise:48000');
    expect(JSON.parse(a as string)).toEqual(['gate-calibration-v2', 'rnnoise:48000', 'mic', 'g', [48000, null, null, true, false, false, false], null]);
    const partialA = fakeTrack({ deviceId: 'mic', groupId: 'g' }, { sampleRate: { ideal: 48000 }, channelCount: { min: 1, max: 2 } });
    const partialB = fakeTrack({ deviceId: 'mic', groupId: 'g' });
    const keyA = JSON.parse(gateCalibrationKey(partialA, 'mic-boost:48000') as string);
    expect(keyA[4].slice(0, 3)).toEqual([48000, null, [1, 2]]);
    expect(gateCalibrationKey(partialA, 'mic-boost:48000')).toBe(gateCalibrationKey(partialA, 'mic-boost:48000'));
    expect(gateCalibrationKey(partialB, 'mic-boost:48000')).not.toBe(gateCalibrationKey(partialA, 'mic-boost:48000'));
  });

  it('names each processing flag the browser did not apply as wanted', () => {
    const track = fakeTrack({ echoCancellation: 'remote-only', noiseSuppression: true, autoGainControl: false });
    expect(captureMismatches(track, { echoCancellation: false, noiseSuppression: true, autoGainControl: true, voiceIsolation: false })).toEqual([
      'echoCancellation: хотели false, стоит true',
      'autoGainControl: хотели true, стоит false',
    ]);
    expect(captureMatches(track, { echoCancellation: true, noiseSuppression: true })).toBe(true);
    expect(captureMatches(track, { autoGainControl: true })).toBe(false);
  });
});
