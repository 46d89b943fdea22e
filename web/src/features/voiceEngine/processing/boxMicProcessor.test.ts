import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BoxMicProcessor, type BoxStallReason } from './boxMicProcessor';
import type { BoxTransport } from './box/boxTransport';
import type { BoxTransportOptions } from './box/boxTransport';
import { statsMessage } from './box/workerMessages';

function fakeTrack(settings: Record<string, unknown> = {}): MediaStreamTrack & { readyState: string } {
  const track = {
    kind: 'audio',
    readyState: 'live',
    enabled: false,
    getSettings: () => ({ deviceId: 'mic-1', groupId: 'g', sampleRate: 48_000, echoCancellation: true, noiseSuppression: false, autoGainControl: false, voiceIsolation: false, ...settings }),
    getConstraints: () => ({}),
    stop() {
      track.readyState = 'ended';
    },
    clone: () => fakeTrack(settings),
  };
  return track as unknown as MediaStreamTrack & { readyState: string };
}

function rig() {
  let options!: BoxTransportOptions;
  const transport = {
    kind: 'box',
    processedTrack: fakeTrack(),
    setGateThreshold: vi.fn(),
    setBrowserNoisePass: vi.fn(),
    setPtt: vi.fn(),
    setBoost: vi.fn(),
    setFarTalking: vi.fn(),
    aecFar: vi.fn(),
    отпуститьСырой: vi.fn(async () => undefined),
    вернутьСырой: vi.fn(),
    неИсправен: vi.fn(),
    dropped: () => 0,
    stop: vi.fn(),
  } satisfies BoxTransport;
  const stalls: BoxStallReason[] = [];
  const processor = new BoxMicProcessor({
    denoise: true,
    startTransport: async (_track, o) => {
      options = o;
      return transport;
    },
  });
  processor.onStalled = (reason) => stalls.push(reason);
  const stats = (fields: Record<string, number>) => options.onStats?.(statsMessage.parse({ type: 'stats', ...fields }));
  return { processor, transport, stalls, stats, transportOptions: () => options, meter: (slowBlocks: number) => options.onMeter?.({ level: 0.1, outLevel: 0.1, floor: 0.01, slowBlocks }) };
}

/** One report per 500 ms: 50 blocks of input and output each, plus what the case changes. */
function* reports(count: number, change: (i: number) => Record<string, number> = () => ({})) {
  for (let i = 1; i <= count; i += 1) yield { framesIn: 50 * i, framesOut: 50 * i, spanMs: 500 * i, receivedSamples: 24_000 * i, ...change(i) };
}

describe('breakout-box processor watching its worker', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it('reports "воркер" when no stats came for 3 s, even with audio flowing', async () => {
    const r = rig();
    await r.processor.init({ track: fakeTrack() });
    for (const s of reports(4)) r.stats(s);
    await vi.advanceTimersByTimeAsync(2_900);
    expect(r.stalls).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(r.stalls).toEqual(['воркер']);
    expect(r.transport.неИсправен).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(r.stalls).toEqual(['воркер']);
  });

  it.each([
    ['выход', true, (i: number) => ({ framesIn: 100 + 50 * i, framesOut: 100, spanMs: 1000 + 500 * i, receivedSamples: 48_000 + 24_000 * i })],
    ['вход', false, () => ({ framesIn: 100, framesOut: 100, spanMs: 1000, receivedSamples: 48_000 })],
  ] as const)('a stall with %s is reported after three reports; the worker is unhealthy: %s', async (reason, unhealthy, stalled) => {
    const r = rig();
    await r.processor.init({ track: fakeTrack() });
    for (const s of reports(2)) r.stats(s);
    for (let i = 1; i <= 3; i += 1) r.stats(stalled(i));
    expect(r.stalls).toEqual([reason]);
    expect(r.transport.неИсправен).toHaveBeenCalledTimes(unhealthy ? 1 : 0);
  });

  it.each([
    ['60 ms of drops in one report is no loss', { 3: 60_000 }, []],
    ['60 ms spread over three reports 2 s apart is', { 3: 20_000, 7: 40_000, 11: 60_000 }, ['потери']],
    ['three reports closer than 2 s are not', { 3: 20_000, 4: 40_000, 5: 60_000 }, []],
  ] as const)('%s', async (_name, dropsAt: Record<number, number>, expected) => {
    const r = rig();
    await r.processor.init({ track: fakeTrack() });
    let dropped = 0;
    for (const s of reports(12, (i) => ({ выброшеноМкс: (dropped = dropsAt[i] ?? dropped) }))) r.stats(s);
    expect(r.stalls).toEqual(expected);
  });

  it.each([
    ['a capture the SDK stopped (its restart rebuilds the chain)', true, []],
    ['a live capture', false, ['обрыв']],
  ] as const)('a pipe that ended under %s calls for the graph: %j', async (_case, captureEnded, expected) => {
    const r = rig();
    const raw = fakeTrack();
    await r.processor.init({ track: raw });
    if (captureEnded) raw.stop();
    r.transportOptions().onDead?.('done');
    await vi.advanceTimersByTimeAsync(5_000);
    expect(r.stalls).toEqual(expected);
  });

  it('reports a loss after four slow windows in a row', async () => {
    const r = rig();
    await r.processor.init({ track: fakeTrack() });
    // 45 blocks of 10 ms in each 500 ms: 90 a second.
    for (const s of reports(4, (i) => ({ framesIn: 45 * i, receivedSamples: 21_600 * i }))) r.stats(s);
    expect(r.stalls).toEqual(['потери']);
  });

  it('calls overload once after three meter messages with slow blocks in a row', async () => {
    const r = rig();
    const overload = vi.fn();
    r.processor.onOverload = overload;
    await r.processor.init({ track: fakeTrack() });
    [1, 1, 0, 1, 1, 1, 1].forEach((slow) => r.meter(slow));
    expect(overload).toHaveBeenCalledTimes(1);
  });

  it('refuses a capture whose voice isolation stayed on when it denoises', async () => {
    const r = rig();
    const track = fakeTrack({ voiceIsolation: true });
    await expect(r.processor.init({ track })).rejects.toThrow('Встроенная изоляция голоса не отключилась');
    expect(track.enabled).toBe(false);
  });
});
