import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LevelMeters, TICK_MS } from './levelMeters';
import { rmsOfBytes, SpeakingFlags } from './speakingFlags';

describe('the speaking flags', () => {
  it('reads the RMS of time-domain bytes around 128', () => {
    expect(rmsOfBytes(new Uint8Array([128, 128]))).toBe(0);
    expect(rmsOfBytes(new Uint8Array([192, 64]))).toBeCloseTo(0.5);
    expect(rmsOfBytes(new Uint8Array([]))).toBe(0);
  });

  it.each([
    ['a level at the floor is not loud', [[0, 0.012, false]]],
    ['loud, then quiet within the hold, then past it', [[0, 0.05, true], [200, 0, true], [349, 0, true], [350, 0, false]]],
    ['a loud moment inside the hold extends it', [[0, 0.05, true], [300, 0.02, true], [600, 0, true], [650, 0, false]]],
  ] as const)('%s', (_name, steps) => {
    const flags = new SpeakingFlags();
    let speaking = false;
    for (const [at, level, expected] of steps) {
      const changed = flags.observe('anna', level, at);
      expect(changed).toBe(expected !== speaking);
      speaking = expected;
      expect(flags.isSpeaking('anna')).toBe(expected);
    }
  });
});

class FakeMediaStream {
  constructor(readonly tracks: unknown[]) {}
}

function fakeContext(level: { value: number }) {
  const sources: { connected: boolean }[] = [];
  const ctx = {
    state: 'running' as AudioContextState,
    createAnalyser: () => ({
      fftSize: 0,
      smoothingTimeConstant: 0,
      getByteTimeDomainData: (bytes: Uint8Array) => bytes.fill(128 + Math.round(level.value * 128)),
    }),
    createMediaStreamSource: () => {
      const source = { connected: false, connect: () => ((source.connected = true), undefined), disconnect: () => (source.connected = false) };
      sources.push(source);
      return source;
    },
  };
  return { ctx: ctx as unknown as AudioContext, sources };
}

const track = (readyState: MediaStreamTrackState = 'live') => ({ readyState }) as MediaStreamTrack;
// Our own three read-outs, each as the store asks for it.
const levelsOf = (meters: LevelMeters) => ({ output: meters.localLevel('output'), input: meters.localLevel('input'), gateInput: meters.localLevel('gateInput') });

describe('the level meters', () => {
  let frames: (() => void)[];
  let level: { value: number };
  let fake: ReturnType<typeof fakeContext>;
  let changes: number;
  let meters: LevelMeters;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['performance', 'setTimeout', 'clearTimeout'] });
    vi.stubGlobal('MediaStream', FakeMediaStream);
    frames = [];
    level = { value: 0 };
    fake = fakeContext(level);
    changes = 0;
    meters = new LevelMeters({ context: () => fake.ctx, onSpeakingChange: () => (changes += 1), frame: (callback) => frames.push(callback), cancelFrame: () => (frames = []) });
  });

  afterEach(() => {
    meters.close();
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  /** Runs the animation frame pending after `ms`, with the timers due meanwhile. */
  const frameAfter = (ms: number) => {
    vi.advanceTimersByTime(ms);
    const pending = frames;
    frames = [];
    for (const callback of pending) callback();
  };

  it('marks a loud person speaking on the next frame, tells the change once, and lets go after the hold', () => {
    meters.attach('anna', track());
    level.value = 0.1;
    frameAfter(TICK_MS);
    expect(meters.isSpeaking('anna')).toBe(true);
    expect(changes).toBe(1);
    level.value = 0;
    frameAfter(TICK_MS);
    expect(changes).toBe(1);
    for (let i = 0; i < 12; i += 1) frameAfter(TICK_MS);
    expect(meters.isSpeaking('anna')).toBe(false);
    expect(changes).toBe(2);
  });

  it('reads every 32 ms, between reads keeping the last level', () => {
    meters.attachLocal('me', track());
    level.value = 0.1;
    frameAfter(TICK_MS);
    const first = meters.localLevel();
    level.value = 0.5;
    frameAfter(10);
    expect(meters.localLevel()).toBe(first);
    frameAfter(TICK_MS);
    expect(meters.localLevel()).toBeCloseTo(0.5, 1);
  });

  it('asks for a frame only to tell a speaking change, and tells it on that frame', () => {
    meters.attach('anna', track());
    vi.advanceTimersByTime(TICK_MS * 10);
    expect(frames).toEqual([]);
    level.value = 0.1;
    vi.advanceTimersByTime(TICK_MS);
    expect(meters.isSpeaking('anna')).toBe(true);
    expect(frames).toHaveLength(1);
    expect(changes).toBe(0);
    vi.advanceTimersByTime(TICK_MS * 5);
    expect(frames).toHaveLength(1);
    frameAfter(0);
    expect(changes).toBe(1);
    vi.advanceTimersByTime(TICK_MS * 5);
    expect(frames).toEqual([]);
  });

  it.each([
    ['the page hides', (m: LevelMeters) => m.setHidden(true)],
    ['the last meter goes', (m: LevelMeters) => m.detach('anna')],
  ])('a change still untold when %s is told then', (_name, end) => {
    meters.attach('anna', track());
    level.value = 0.1;
    frameAfter(TICK_MS);
    expect(changes).toBe(1);
    level.value = 0;
    vi.advanceTimersByTime(400);
    expect(meters.isSpeaking('anna')).toBe(false);
    expect(frames).toHaveLength(1);
    end(meters);
    expect(changes).toBe(2);
    expect(frames).toEqual([]);
  });

  it('a hidden page stops the loop, disconnects the analysers and clears speaking; showing it builds them again', () => {
    meters.attachLocal('me', track());
    level.value = 0.2;
    frameAfter(TICK_MS);
    expect(meters.isSpeaking('me')).toBe(true);
    meters.setHidden(true);
    expect(meters.isSpeaking('me')).toBe(false);
    expect(changes).toBe(2);
    expect(fake.sources.every((source) => !source.connected)).toBe(true);
    expect(frames).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
    expect(meters.localLevel()).toBe(0);
    meters.setHidden(false);
    expect(fake.sources.at(-1)?.connected).toBe(true);
    frameAfter(TICK_MS);
    expect(meters.isSpeaking('me')).toBe(true);
  });

  it('runs no loop without an analyser, and an ended track reads silent', () => {
    meters.attach('gone', track('ended'));
    level.value = 0.3;
    frameAfter(TICK_MS);
    expect(meters.isSpeaking('gone')).toBe(false);
    meters.detach('gone');
    expect(frames).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
    expect(meters.meterWanted()).toBe(false);
  });

  it('builds an analyser again on a context that replaced a closed one', () => {
    meters.attach('anna', track());
    const built = fake.sources.length;
    (fake.ctx as { state: AudioContextState }).state = 'closed';
    fake = fakeContext(level);
    level.value = 0.1;
    frameAfter(TICK_MS);
    expect(fake.sources.length).toBe(1);
    expect(built).toBe(1);
    expect(meters.isSpeaking('anna')).toBe(true);
  });

  it('measures our own microphone by its chain without an analyser: speaking follows what the chain sends, the read-outs its three levels', () => {
    const chain = { output: 0, input: 0.3, gateInput: 0.2 };
    meters.attachLocal('me', track(), { output: () => chain.output, input: () => chain.input, gateInput: () => chain.gateInput });
    level.value = 0.5;
    frameAfter(TICK_MS);
    expect(fake.sources).toEqual([]);
    // The room is loud, but the gate sends nothing: we are not speaking.
    expect(meters.isSpeaking('me')).toBe(false);
    expect(levelsOf(meters)).toEqual({ output: 0, input: 0.3, gateInput: 0.2 });
    chain.output = 0.1;
    frameAfter(TICK_MS);
    expect(meters.isSpeaking('me')).toBe(true);
    expect(meters.localLevel()).toBe(0.1);
    meters.setHidden(true);
    expect(levelsOf(meters)).toEqual({ output: 0, input: 0, gateInput: 0 });
  });

  it('switches our own meter between the chain and an analyser as the processor comes and goes', () => {
    const mic = track();
    const chain = { output: () => 0.1, input: () => 0.1, gateInput: () => 0.1 };
    meters.attachLocal('me', mic);
    expect(fake.sources.map((source) => source.connected)).toEqual([true]);
    meters.attachLocal('me', mic, chain);
    expect(fake.sources.map((source) => source.connected)).toEqual([false]);
    meters.attachLocal('me', mic, chain);
    meters.attachLocal('me', mic);
    expect(fake.sources.map((source) => source.connected)).toEqual([false, true]);
    level.value = 0.25;
    frameAfter(TICK_MS);
    expect(levelsOf(meters)).toEqual({ output: 0.25, input: 0.25, gateInput: 0.25 });
  });
});
