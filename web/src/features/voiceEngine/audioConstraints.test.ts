import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LocalAudioTrack, LocalParticipant } from 'livekit-client';
import type { AudioConstraintsWish } from '../../store/voice';
import { AudioConstraintChanges, settingsSatisfy } from './audioConstraints';
import { MicChain } from './micChain';
import { disableMicDtx, publishedWithDtx, recordMicDtx } from './micDtx';

function fakeTrack(settings: MediaTrackSettings) {
  const steps: string[] = [];
  const media = { readyState: 'live', enabled: true, getSettings: () => ({ deviceId: 'mic-1', ...settings }) };
  const track = {
    isMuted: false,
    mediaStreamTrack: media,
    mute: async () => {
      steps.push('mute');
      track.isMuted = true;
    },
    unmute: async () => {
      steps.push('unmute');
      track.isMuted = false;
    },
    stop: () => {
      steps.push('stop');
      media.readyState = 'ended';
    },
  };
  return { track, steps, settings };
}

describe('whether the capture already has the processing asked for', () => {
  it.each([
    [{ echoCancellation: true }, { echoCancellation: true }, true],
    [{ echoCancellation: 'all' }, { echoCancellation: true }, true],
    [{ echoCancellation: 'remote-only' }, { echoCancellation: false }, false],
    [{ echoCancellation: false }, { echoCancellation: true }, false],
    [{ noiseSuppression: true, autoGainControl: false }, { noiseSuppression: true, autoGainControl: false }, true],
    [{}, { autoGainControl: true }, true],
  ] as [Record<string, unknown>, AudioConstraintsWish, boolean][])('%o for %o: %s', (applied, wanted, satisfied) => {
    expect(settingsSatisfy(applied as MediaTrackSettings, wanted)).toBe(satisfied);
  });
});

describe('a change of the capture processing during a call', () => {
  let fake: ReturnType<typeof fakeTrack>;
  let dtx: boolean;
  let recovered: boolean;
  let reports: string[];
  let restarts: MediaTrackConstraints[];
  let userMuted: boolean;
  let applyOnRestart: boolean;
  let changes: AudioConstraintChanges;
  let stored: Record<string, string>;
  let browserGain: boolean;

  beforeEach(() => {
    browserGain = true;
    stored = {};
    vi.stubGlobal('localStorage', { getItem: (key: string) => stored[key] ?? null });
    fake = fakeTrack({ echoCancellation: false, noiseSuppression: true, autoGainControl: true });
    dtx = true;
    recovered = true;
    reports = [];
    restarts = [];
    userMuted = false;
    applyOnRestart = true;
    changes = new AudioConstraintChanges({
      chain: new MicChain(),
      track: () => fake.track as unknown as LocalAudioTrack,
      userMuted: () => userMuted,
      publishedWithDtx: () => dtx,
      restart: async (_track, constraints) => {
        fake.steps.push('restart');
        restarts.push(constraints);
        if (applyOnRestart) Object.assign(fake.settings, { echoCancellation: constraints.echoCancellation, noiseSuppression: constraints.noiseSuppression, autoGainControl: constraints.autoGainControl });
      },
      browserGain: () => browserGain,
      dropDtx: async () => {
        fake.steps.push('drop-dtx');
        dtx = false;
      },
      recover: async () => {
        fake.steps.push('recover');
        return recovered;
      },
      report: (_text, key) => reports.push(key),
    });
  });

  afterEach(() => vi.unstubAllGlobals());

  it('echo cancellation turned on over a DTX publication: held shut, restarted on the same device, published again without DTX', async () => {
    stored.quoval_audio_ec = '1';
    await changes.request({ echoCancellation: true });
    expect(fake.steps).toEqual(['mute', 'restart', 'unmute', 'drop-dtx']);
    expect(restarts[0]).toMatchObject({ echoCancellation: true, deviceId: { exact: 'mic-1' }, channelCount: 1, sampleRate: 48000 });
  });

  it('asks nothing of a capture that already has the processing and no DTX to lose', async () => {
    dtx = false;
    stored.quoval_audio_ec = '0';
    await changes.request({ echoCancellation: false, noiseSuppression: true });
    expect(fake.steps).toEqual([]);
  });

  it('drops DTX without a restart when echo cancellation already runs', async () => {
    fake.settings.echoCancellation = true;
    await changes.request({ noiseSuppression: true });
    expect(fake.steps).toEqual(['mute', 'unmute', 'drop-dtx']);
  });

  it('in the automatic echo mode asks for the capture decision, whatever the request said', async () => {
    dtx = false;
    await changes.request({ echoCancellation: false });
    expect(restarts[0]).toMatchObject({ echoCancellation: true });
  });

  it.each([
    ['a browser that knows the constraint', true, false],
    ['a browser that does not', false, true],
  ])('the gain asked for is the call\'s decision with %s', async (_, supported, expected) => {
    dtx = false;
    vi.stubGlobal('navigator', { mediaDevices: { getSupportedConstraints: () => ({ autoGainControl: supported }) } });
    // The page's own gain takes the browser's place.
    browserGain = false;
    await changes.request({ autoGainControl: true });
    expect(restarts.map((constraints) => constraints.autoGainControl)).toEqual(expected ? [] : [false]);
  });

  it('of echo-only requests in a row applies only the newest', async () => {
    dtx = false;
    stored.quoval_audio_ec = '1';
    await Promise.all([changes.request({ echoCancellation: true }), changes.request({ echoCancellation: false }), changes.request({ echoCancellation: true })]);
    expect(restarts.map((constraints) => constraints.echoCancellation)).toEqual([true]);
  });

  it('leaves the microphone shut when the user muted meanwhile', async () => {
    stored.quoval_audio_ec = '1';
    dtx = false;
    userMuted = true;
    await changes.request({ echoCancellation: true });
    expect(fake.steps).toEqual(['mute', 'restart']);
  });

  it.each([
    ['recovered', true, []],
    ['not recovered', false, ['gone']],
  ])('settings the browser does not apply stop the capture and publish anew: %s', async (_name, canRecover, told) => {
    stored.quoval_audio_ec = '1';
    recovered = canRecover;
    applyOnRestart = false;
    await changes.request({ echoCancellation: true });
    expect(fake.steps).toEqual(['mute', 'restart', 'stop', 'recover']);
    expect(reports).toEqual(told);
  });
});

describe('publishing the microphone again without DTX', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const participant = (publish: () => Promise<unknown>) => {
    const calls: unknown[][] = [];
    return {
      calls,
      participant: {
        unpublishTrack: async (...args: unknown[]) => void calls.push(['unpublish', ...args.slice(1)]),
        publishTrack: (...args: unknown[]) => (calls.push(['publish', args[1]]), publish()),
      } as unknown as LocalParticipant,
    };
  };

  it('keeps the track, keeps the options but DTX, and records it', async () => {
    const { track } = fakeTrack({});
    const local = participant(async () => undefined);
    recordMicDtx(track as unknown as LocalAudioTrack, true);
    await disableMicDtx(local.participant, track as unknown as LocalAudioTrack, { dtx: true, red: true, source: 'microphone' as never });
    expect(local.calls).toEqual([['unpublish', false], ['publish', { dtx: false, red: true, source: 'microphone' }]]);
    expect(publishedWithDtx(track as unknown as LocalAudioTrack)).toBe(false);
  });

  it('a publication that hangs fails with its label after 15 s and stops the track', async () => {
    const { track, steps } = fakeTrack({});
    const local = participant(() => new Promise(() => undefined));
    const outcome = disableMicDtx(local.participant, track as unknown as LocalAudioTrack, { dtx: true }).catch((error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(await outcome).toBe('публикация микрофона без DTX: не ответило за 15000 мс');
    expect(steps).toContain('stop');
    expect(local.calls.at(-1)).toEqual(['unpublish', true]);
  });
});
