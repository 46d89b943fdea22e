// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PlaybackContext } from './playbackContext';
import { RemoteMics } from './remoteMics';

class FakeStream {
  constructor(readonly tracks: unknown[]) {}
}

function fakeContext(state: AudioContextState) {
  const targets: number[] = [];
  const node = () => ({ connect: (next: unknown) => next, disconnect: () => undefined });
  const ctx = {
    state,
    currentTime: 0,
    createMediaStreamSource: () => node(),
    createWaveShaper: () => ({ ...node(), curve: null }),
    createGain: () => ({
      ...node(),
      gain: { value: 0, setValueAtTime: () => undefined, linearRampToValueAtTime: () => undefined, setTargetAtTime: (value: number) => targets.push(value) },
    }),
  };
  const playback: PlaybackContext = {
    context: () => ctx as unknown as AudioContext,
    master: () => node() as unknown as AudioNode,
    followsOutput: () => true,
    resume: () => undefined,
    route: async () => true,
    close: () => undefined,
  };
  return { ctx, playback, targets };
}

let sinks: Record<string, 'refuse' | 'hang' | 'ok'>;
let output: string;
let routes: string[];

beforeEach(() => {
  vi.stubGlobal('MediaStream', FakeStream);
  sinks = {};
  output = '';
  routes = [];
  Object.defineProperty(HTMLMediaElement.prototype, 'setSinkId', {
    configurable: true,
    value(this: HTMLMediaElement & { sinkId?: string }, id: string) {
      const mode = sinks[this.dataset.identity ?? ''] ?? 'ok';
      if (mode === 'hang') return new Promise(() => undefined);
      if (mode === 'refuse') return Promise.reject(Object.assign(new Error('nope'), { name: 'AbortError' }));
      this.sinkId = id;
      return Promise.resolve();
    },
  });
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
});

afterEach(() => {
  document.body.replaceChildren();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function mics(gain: number, playback: PlaybackContext) {
  return new RemoteMics({ playback, gainOf: () => gain, output: () => output, onRoute: (result) => routes.push(result), onChange: () => undefined, onSilent: () => undefined });
}

const track = {} as MediaStreamTrack;

describe('a remote microphone', () => {
  it('plays in an element tagged with the identity, at the person volume', async () => {
    const playing = mics(0.6, fakeContext('running').playback);
    await playing.attach('anna', track);
    const el = document.querySelector<HTMLAudioElement>('audio[data-identity="anna"]');
    expect(el).not.toBeNull();
    expect([el?.muted, el?.volume]).toEqual([false, 0.6]);
    playing.detach('anna');
    expect(document.querySelector('audio')).toBeNull();
  });

  it('at 150 % with a suspended context plays at 100 % and says the system paused the sound', async () => {
    const playing = mics(1.5, fakeContext('suspended').playback);
    await playing.attach('anna', track);
    const el = playing.element('anna');
    expect([el?.muted, el?.volume]).toEqual([false, 1]);
    expect(playing.volumeBlocked('anna')).toBe('звук приостановлен системой');
  });

  it('at 150 % with a running context plays through the boost branch at half the volume', async () => {
    const { playback, targets } = fakeContext('running');
    const playing = mics(1.5, playback);
    await playing.attach('anna', track);
    expect(playing.element('anna')?.muted).toBe(true);
    expect(playing.volumeBlocked('anna')).toBeNull();
    expect(targets).toEqual([0.75]);
  });
});

describe('switching the output', () => {
  it.each([
    ['every element reaches the device', {}, 'доехал'],
    ['one element refuses the device', { boris: 'refuse' as const }, 'не доехал'],
  ])('%s: %s', async (_name, modes, result) => {
    const playing = mics(1, fakeContext('running').playback);
    await playing.attach('anna', track);
    await playing.attach('boris', track);
    sinks = modes;
    output = 'headset';
    expect(await playing.rerouteAll()).toBe(result);
    expect(routes).toEqual(result === 'доехал' ? [] : ['не доехал']);
  });

  it.each([
    ['a refused element stays in the page and is routed again', 'refuse' as const, true],
    ['an element that hung is given up, leaves the page and is attached afresh', 'hang' as const, false],
  ])('%s by the healing', async (_name, mode, staysInPage) => {
    vi.useFakeTimers();
    const playing = mics(1, fakeContext('running').playback);
    await playing.attach('anna', track);
    const first = playing.element('anna');
    sinks = { anna: mode };
    output = 'headset';
    const switching = playing.rerouteAll();
    await vi.advanceTimersByTimeAsync(3000);
    await switching;
    expect([first?.isConnected, playing.routeReady('anna')]).toEqual([staysInPage, false]);
    sinks = {};
    const asked = vi.spyOn(HTMLMediaElement.prototype as unknown as { setSinkId(id: string): Promise<void> }, 'setSinkId');
    playing.heal('anna');
    playing.heal('anna');
    await vi.advanceTimersByTimeAsync(0);
    expect(asked).toHaveBeenCalledTimes(1);
    expect(playing.routeReady('anna')).toBe(true);
    expect(playing.element('anna') === first).toBe(staysInPage);
    expect(document.querySelectorAll('audio')).toHaveLength(1);
    expect(routes).toEqual(['не доехал']);
  });

  it('a device that keeps hanging is told to the store once, however often the healing attaches the element afresh', async () => {
    vi.useFakeTimers();
    const playing = mics(1, fakeContext('running').playback);
    await playing.attach('anna', track);
    sinks = { anna: 'hang' };
    output = 'headset';
    void playing.rerouteAll();
    for (let pass = 0; pass < 3; pass += 1) {
      await vi.advanceTimersByTimeAsync(3000);
      playing.heal('anna');
    }
    expect(routes).toEqual(['не доехал']);
  });

  it('an element that hangs for 3 s is given up as "не доехал" and goes silent', async () => {
    vi.useFakeTimers();
    const playing = mics(1, fakeContext('running').playback);
    await playing.attach('anna', track);
    sinks = { anna: 'hang' };
    output = 'headset';
    const switching = playing.rerouteAll();
    await vi.advanceTimersByTimeAsync(3000);
    expect(await switching).toBe('не доехал');
    expect(playing.element('anna')?.muted).toBe(true);
  });
});
