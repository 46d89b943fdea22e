// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EchoGuard, type EchoGuardDeps } from './echoGuard';

class FakeNode {
  static made: FakeNode[] = [];
  readonly inputs: [unknown, number][] = [];
  readonly posted: unknown[] = [];
  port = { onmessage: null as ((event: MessageEvent) => void) | null, postMessage: (m: unknown) => this.posted.push(m) };
  constructor(
    readonly context: unknown,
    readonly name: string,
  ) {
    FakeNode.made.push(this);
  }
  connect = (node: unknown) => node;
  disconnect = () => undefined;
  deliver(data: unknown): void {
    this.port.onmessage?.({ data } as MessageEvent);
  }
}

const context = () =>
  ({
    state: 'running',
    sampleRate: 48_000,
    destination: {},
    createGain: () => ({ gain: { value: 1 }, connect: (n: unknown) => n, disconnect: () => undefined }),
    createMediaStreamSource: (stream: { track: unknown }) => ({
      connect: (node: FakeNode, _out: number, input: number) => node.inputs.push([stream.track, input]),
      disconnect: () => undefined,
    }),
  }) as unknown as AudioContext;

const track = (echoCancellation: boolean, deviceId = 'usb') =>
  ({ readyState: 'live', getSettings: () => ({ echoCancellation, deviceId }) }) as unknown as MediaStreamTrack;

/** Batches in which the microphone repeats the far speech 60 ms late and 26 dB down. */
function echoBatches(count: number): { far: Float32Array; near: Float32Array }[] {
  let state = 1;
  const far = new Float32Array(count * 1024);
  for (let i = 0; i < far.length; i += 1) {
    state = (state * 1664525 + 1013904223) >>> 0;
    far[i] = (state / 2 ** 31 - 1) * 0.1 * Math.max(0, Math.sin((2 * Math.PI * 3 * i) / 4000));
  }
  const near = far.map((_, i) => (i >= 240 ? 0.05 * far[i - 240] : 0));
  return Array.from({ length: count }, (_, k) => ({ far: far.slice(k * 1024, (k + 1) * 1024), near: near.slice(k * 1024, (k + 1) * 1024) }));
}

let deps: EchoGuardDeps & { heardCalls: number; clock: number };
let ctx: AudioContext;

beforeEach(() => {
  FakeNode.made = [];
  vi.stubGlobal('AudioWorkletNode', FakeNode);
  vi.stubGlobal('MediaStream', class {
    track: unknown;
    constructor(tracks: unknown[]) {
      this.track = tracks[0];
    }
  });
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  ctx = context();
  const raw = track(false);
  const voice = track(false, 'remote');
  deps = {
    heardCalls: 0,
    clock: 0,
    inPage: () => true,
    context: () => ctx,
    rawCapture: () => raw,
    remoteVoices: () => [voice],
    output: () => 'hp',
    workletUrl: '/assets/echoWatchWorklet-test.js',
    loadWorklet: async () => undefined,
    echoHeard: () => {
      deps.heardCalls += 1;
    },
    now: () => deps.clock,
  };
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('EchoGuard', () => {
  it('does not run while the capture already cancels echo', async () => {
    deps.rawCapture = () => track(true);
    new EchoGuard(deps).run();
    await settle();
    expect(FakeNode.made).toHaveLength(0);
  });

  it('hears the far voices in the microphone, marks the pair "echo" and asks for cancellation once', async () => {
    const guard = new EchoGuard(deps);
    guard.run();
    await settle();
    const [node] = FakeNode.made;
    expect(node.name).toBe('quoval-echo-watch');
    expect(node.inputs.map(([, input]) => input).sort()).toEqual([0, 1]);
    for (const batch of echoBatches(40)) node.deliver(batch);
    expect(deps.heardCalls).toBe(1);
    expect(JSON.parse(localStorage.getItem('quoval_echo_paths') ?? '{}')['usb→hp'].verdict).toBe('echo');
    expect(node.posted).toContain('stop');
    expect(console.info).toHaveBeenCalledWith(expect.stringMatching(/^\[голос\] сторож эха: микрофон повторяет собеседников \(задержка 60 мс, z .*, эхо -26\.\d дБ\) — пара помечена «эхо», включаю подавление$/));
    // Not again on the same capture.
    guard.run();
    await settle();
    expect(FakeNode.made).toHaveLength(1);
  });

  it('tries a failing start three times per playback context, 30 s apart', async () => {
    deps.loadWorklet = async () => {
      throw new Error('no worklet');
    };
    const guard = new EchoGuard(deps);
    for (const clock of [0, 10_000, 30_000, 60_000, 90_000, 200_000]) {
      deps.clock = clock;
      guard.run();
      await settle();
    }
    expect(console.warn).toHaveBeenCalledTimes(3);
    expect(console.warn).toHaveBeenLastCalledWith('[голос] сторож эха не встал (попытка 3 из 3)', expect.any(Error));
  });

  it('ignores batches of a guard that was stopped', async () => {
    const guard = new EchoGuard(deps);
    guard.run();
    await settle();
    const [node] = FakeNode.made;
    guard.stop();
    for (const batch of echoBatches(40)) node.deliver(batch);
    expect(deps.heardCalls).toBe(0);
  });
});
