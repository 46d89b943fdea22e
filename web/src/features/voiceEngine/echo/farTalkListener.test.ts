import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FarTalkListener, type FarTalkDeps, type RemoteVoice } from './farTalkListener';

class FakeNode {
  static made: FakeNode[] = [];
  readonly posted: unknown[] = [];
  port = { onmessage: null as ((event: MessageEvent) => void) | null, postMessage: (m: unknown) => this.posted.push(m) };
  constructor() {
    FakeNode.made.push(this);
  }
  connect = (node: unknown) => node;
  disconnect = () => undefined;
  say(data: unknown): void {
    this.port.onmessage?.({ data } as MessageEvent);
  }
}

const gains: { gain: { value: number } }[] = [];
const context = {
  state: 'running',
  destination: {},
  createGain: () => {
    const g = { gain: { value: 1 }, connect: (n: unknown) => n, disconnect: () => undefined };
    gains.push(g);
    return g;
  },
  createMediaStreamSource: () => ({ connect: (n: unknown) => n, disconnect: () => undefined }),
} as unknown as AudioContext;

const voice = (volume: number): RemoteVoice => ({ track: { readyState: 'live', enabled: true } as MediaStreamTrack, volume });

let deps: FarTalkDeps & { clock: number };
let told: [boolean, boolean | undefined][];

beforeEach(() => {
  FakeNode.made = [];
  gains.length = 0;
  told = [];
  vi.stubGlobal('AudioWorkletNode', FakeNode);
  vi.stubGlobal('MediaStream', class {});
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  const target = { setFarTalking: (talking: boolean, allowYield?: boolean) => told.push([talking, allowYield]) };
  deps = {
    clock: 0,
    context: () => context,
    microphone: () => true,
    voices: () => [voice(0.8)],
    captureEchoOn: () => true,
    yieldTarget: () => target,
    ownGain: () => null,
    echoBox: () => null,
    workletUrl: '/assets/farTalkWorklet-test.js',
    loadWorklet: async () => undefined,
    now: () => deps.clock,
  };
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

async function listening(): Promise<{ listener: FarTalkListener; node: FakeNode }> {
  const listener = new FarTalkListener(deps);
  listener.update();
  await settle();
  return { listener, node: FakeNode.made[0] };
}

describe('FarTalkListener', () => {
  it('does not listen when the only remote participant is turned down to 0', async () => {
    deps.voices = () => [voice(0)];
    await listening();
    expect(FakeNode.made).toHaveLength(0);
  });

  it('tells the suppressor about far talk on changes only, with the participant volume on its input', async () => {
    const { node } = await listening();
    expect(gains.some((g) => g.gain.value === 0.8)).toBe(true);
    node.say({ звучит: true });
    node.say({ звучит: true });
    node.say({ звучит: false });
    expect(told).toEqual([
      [false, true],
      [true, true],
      [false, true],
    ]);
  });

  it('releases the suppressor when the worklet falls silent for 5 s', async () => {
    const { listener, node } = await listening();
    node.say({ звучит: true });
    deps.clock = 4900;
    listener.update();
    expect(listener.farTalking).toBe(true);
    deps.clock = 5100;
    listener.update();
    expect(listener.farTalking).toBe(false);
    expect(told.at(-1)).toEqual([false, true]);
  });

  it('drops words of the wrong shape and words of a stopped listener', async () => {
    const { listener, node } = await listening();
    for (const word of [null, 'x', { звучит: 'yes' }, { тик: 1 }]) node.say(word);
    expect(listener.malformed).toBe(4);
    listener.stop();
    node.say({ звучит: true });
    expect(listener.farTalking).toBe(false);
    expect(node.posted).toContain('stop');
  });

  it('feeds the echo box one reference port per echo session', async () => {
    let session = 1;
    const ports: MessagePort[] = [];
    deps.echoBox = () => ({ сеансЭха: () => session, опораЭха: (port) => ports.push(port) });
    const { listener, node } = await listening();
    listener.update();
    expect(ports).toHaveLength(1);
    session = 2;
    listener.update();
    expect(ports).toHaveLength(2);
    expect(node.posted.filter((m) => typeof m === 'object' && m !== null && 'feed' in m)).toHaveLength(2);
    for (const port of ports) port.close();
  });
});
