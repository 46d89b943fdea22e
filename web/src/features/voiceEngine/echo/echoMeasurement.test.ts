// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ProbePlatform } from './echoMeasurement';

// The sounds module's output routing is the platform's business here.
vi.mock('../../sounds', () => ({ routeOutput: async () => 'доехал' }));

const RATE = 48_000;
const BLOCK = 128;

interface Room {
  echoGain: number;
  /** Recorder blocks (by index) that never arrive. */
  drop: (index: number) => boolean;
  closeFails?: boolean;
  hiss?: number;
  trackOutlivesStop?: boolean;
}

class FakeContext {
  readonly sampleRate = RATE;
  readonly destination = {};
  readonly audioWorklet = { addModule: async () => undefined };
  recorder: FakeRecorder | null = null;
  private readonly startedAt = Date.now();
  private readonly scheduled: { start: number; samples: Float32Array }[] = [];
  private rendered = 0;
  private block = 0;
  constructor(private readonly room: Room) {}
  get currentTime(): number {
    const t = (Date.now() - this.startedAt) / 1000;
    this.render(t);
    return t;
  }
  resume = async () => undefined;
  close = async () => {
    if (this.room.closeFails) throw new Error('close failed');
  };
  createGain = () => ({ gain: { value: 1 }, connect: (node: unknown) => node, disconnect: () => undefined });
  createMediaStreamSource = () => ({ connect: (node: unknown) => node });
  createBuffer = (_channels: number, length: number) => {
    const data = new Float32Array(length);
    return { data, getChannelData: () => data };
  };
  createBufferSource = () => {
    const source = {
      buffer: null as { data: Float32Array } | null,
      connect: () => undefined,
      start: (when: number) => this.scheduled.push({ start: when, samples: (source.buffer as { data: Float32Array }).data }),
      stop: () => undefined,
    };
    return source;
  };
  // The microphone hears each burst 10 ms late at the room's echo gain, over a faint hiss.
  private render(t: number): void {
    while (this.recorder && this.rendered + BLOCK <= t * RATE) {
      const pcm = new Float32Array(BLOCK);
      for (let i = 0; i < BLOCK; i += 1) {
        const frame = this.rendered + i;
        pcm[i] = (this.room.hiss ?? 1e-4) * Math.sin(frame * 1.7);
        for (const burst of this.scheduled) {
          const at = frame - Math.round(burst.start * RATE) - 480;
          if (at >= 0 && at < burst.samples.length) pcm[i] += this.room.echoGain * burst.samples[at];
        }
      }
      if (!this.room.drop(this.block) && !this.recorder.stopped) this.recorder.port.onmessage?.({ data: { frame: this.rendered, pcm } } as MessageEvent);
      this.rendered += BLOCK;
      this.block += 1;
    }
  }
}

class FakeRecorder {
  stopped = false;
  readonly port = {
    onmessage: null as ((event: MessageEvent) => void) | null,
    postMessage: () => {
      this.stopped = true;
    },
  };
  constructor(context: FakeContext) {
    context.recorder = this;
    recorders.push(this);
  }
  connect = (node: unknown) => node;
  disconnect = () => undefined;
}

let measurement: typeof import('./echoMeasurement');
const recorders: FakeRecorder[] = [];
let room: Room;
let visible: boolean;
let permission: string;
let opened: number;

function platform(): ProbePlatform {
  return {
    getUserMedia: async () => {
      opened += 1;
      const track = {
        readyState: 'live' as MediaStreamTrackState,
        getSettings: () => ({ deviceId: 'usb' }),
        stop() {
          if (!room.trackOutlivesStop) track.readyState = 'ended';
        },
      };
      return { getAudioTracks: () => [track], getTracks: () => [track] } as unknown as MediaStream;
    },
    enumerateDevices: async () => [],
    createContext: () => new FakeContext(room) as unknown as AudioContext,
    route: async () => 'доехал',
    workletUrl: '/assets/echoRecorderWorklet-test.js',
    visible: () => visible,
    permission: async () => permission,
  };
}

async function settle<T>(promise: Promise<T>): Promise<T> {
  await vi.advanceTimersByTimeAsync(8000);
  return promise;
}

beforeAll(async () => {
  measurement = await import('./echoMeasurement');
}, 60_000);

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  localStorage.setItem('quoval_input_device', 'usb');
  localStorage.setItem('quoval_output_device', 'spk');
  vi.stubGlobal('AudioWorkletNode', FakeRecorder);
  room = { echoGain: 0.5, drop: () => false };
  visible = true;
  permission = 'granted';
  opened = 0;
  measurement.resetMeasurementBudget();
  measurement.useProbePlatform(platform());
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  localStorage.clear();
});

// Bursts start 0.4 s in and 0.92 s apart; a block index inside each burst's window.
const inBurst = (b: number) => Math.round(((0.4 + b * 0.92 + 0.1) * RATE) / BLOCK);

describe('measureEchoPath', () => {
  it.each<[string, Partial<Room>, string]>([
    ['hears the bursts on a loudspeaker', {}, 'echo'],
    ['hears nothing on headphones', { echoGain: 0 }, 'clean'],
    ['skips a burst with a dropped block and judges the other two', { drop: (i) => i === inBurst(1) }, 'echo'],
    ['is uncertain with every burst skipped', { drop: (i) => [0, 1, 2].some((b) => i === inBurst(b)) }, 'uncertain'],
    ['never trusts a context whose close failed', { closeFails: true }, 'uncertain'],
    ['never trusts a microphone not seen stopped', { trackOutlivesStop: true }, 'uncertain'],
  ])('%s', async (_, change, verdict) => {
    localStorage.setItem('quoval_echo_paths', JSON.stringify({ 'usb→spk': { verdict: 'echo', at: Date.now() } }));
    Object.assign(room, change);
    expect(await settle(measurement.measureEchoPath())).toBe(verdict);
    // The pair's stored verdict follows a firm answer and survives an uncertain one.
    const stored = JSON.parse(localStorage.getItem('quoval_echo_paths') ?? '{}')['usb→spk'].verdict;
    expect(stored).toBe(verdict === 'uncertain' ? 'echo' : verdict);
  });

  it('is uncertain when the output changes during the measurement', async () => {
    const result = measurement.measureEchoPath();
    await vi.advanceTimersByTimeAsync(1000);
    localStorage.setItem('quoval_output_device', 'hp');
    expect(await settle(result)).toBe('uncertain');
  });

  it('shares a running measurement of the same pair and refuses another pair', async () => {
    const first = measurement.measureEchoPath();
    const same = measurement.measureEchoPath();
    expect(await measurement.measureEchoPath({ outputId: 'hp' })).toBe('uncertain');
    expect(await settle(first)).toBe('echo');
    expect(await same).toBe('echo');
    expect(opened).toBe(1);
  });

  it('drops recorder messages of the wrong shape and counts them', async () => {
    const before = measurement.malformedRecorderBlocks();
    const result = measurement.measureEchoPath();
    await vi.advanceTimersByTimeAsync(500);
    for (const data of [null, { frame: 'x', pcm: new Float32Array(128) }, { frame: -1, pcm: new Float32Array(128) }, { frame: 5, pcm: [1, 2] }]) {
      recorders.at(-1)?.port.onmessage?.({ data } as MessageEvent);
    }
    expect(await settle(result)).toBe('echo');
    expect(measurement.malformedRecorderBlocks() - before).toBe(4);
  });

  it('an aborted request is uncertain without opening the microphone', async () => {
    const controller = new AbortController();
    controller.abort();
    expect(await measurement.measureEchoPath({ signal: controller.signal })).toBe('uncertain');
    expect(opened).toBe(0);
  });
});

describe('maybeMeasureEchoPath', () => {
  it('measures a pair at most twice per budget and saves the verdict', async () => {
    Object.assign(room, { echoGain: 0, hiss: 0.05 });
    const first = await settle(measurement.maybeMeasureEchoPath());
    const second = await settle(measurement.maybeMeasureEchoPath());
    expect([first, second]).toEqual(['uncertain', 'uncertain']);
    expect(await settle(measurement.maybeMeasureEchoPath())).toBeNull();
    expect(opened).toBe(2);
    measurement.resetMeasurementBudget();
    Object.assign(room, { echoGain: 0.5, hiss: 1e-4 });
    expect(await settle(measurement.maybeMeasureEchoPath())).toBe('echo');
    expect(JSON.parse(localStorage.getItem('quoval_echo_paths') ?? '{}')['usb→spk'].verdict).toBe('echo');
    // A pair with a firm verdict needs no more measuring.
    expect(await settle(measurement.maybeMeasureEchoPath())).toBeNull();
  });

  it.each([
    ['in a hidden document', () => (visible = false)],
    ['without a standing microphone permission', () => (permission = 'prompt')],
    ['when the permission cannot be queried', () => (permission = 'unknown')],
  ])('never opens the microphone %s', async (_, arrange) => {
    arrange();
    expect(await settle(measurement.maybeMeasureEchoPath())).toBeNull();
    expect(opened).toBe(0);
  });

  it('discards a result that arrives after a budget reset', async () => {
    const result = measurement.maybeMeasureEchoPath();
    await vi.advanceTimersByTimeAsync(1000);
    measurement.resetMeasurementBudget();
    expect(await settle(result)).toBeNull();
    expect(localStorage.getItem('quoval_echo_paths')).toBeNull();
  });

  it('gives up when the page is hidden during the measurement', async () => {
    const result = measurement.maybeMeasureEchoPath();
    await vi.advanceTimersByTimeAsync(1000);
    visible = false;
    document.dispatchEvent(new Event('visibilitychange'));
    expect(await settle(result)).toBe('uncertain');
  });
});
