import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeAudioData, installFakeAudioData } from './testing/fakeAudioData';
import { MicWorkerHost } from './micWorkerHost';

installFakeAudioData();
// Compiling a model or loading a module finishes on the real event loop, whatever the fake clock says.
const realSetTimeout = globalThis.setTimeout;
async function settle(done: () => boolean): Promise<void> {
  for (let waited = 0; !done() && waited < 10_000; waited += 5) {
    await new Promise((r) => realSetTimeout(r, 5));
    await vi.advanceTimersByTimeAsync(0);
  }
}
const wasm = readFileSync(join(import.meta.dirname, '../../../../../node_modules/@sapphi-red/web-noise-suppressor/dist/rnnoise.wasm'));

interface Rig {
  host: MicWorkerHost;
  posted: Record<string, unknown>[];
  feed(frames: number, options?: { rate?: number; channels?: number; stepMs?: number; amplitude?: number }): Promise<void>;
  out: FakeAudioData[];
  clock: { now: number };
  close(): void;
  closed: () => boolean;
  /** Waits until the first frame went through the chain (or the session ended). */
  ready(): Promise<void>;
}

function rig(start: Record<string, unknown> = {}): Rig {
  const posted: Record<string, unknown>[] = [];
  const clock = { now: 1000 };
  let closed = false;
  const host = new MicWorkerHost(
    (m) => posted.push(m),
    () => (closed = true),
    { now: () => clock.now, timeOrigin: 0 },
  );
  let input!: ReadableStreamDefaultController<FakeAudioData>;
  const readable = new ReadableStream<FakeAudioData>({ start: (c) => void (input = c) });
  const out: FakeAudioData[] = [];
  const writable = new WritableStream<FakeAudioData>({ write: (f) => void out.push(f) });
  host.onMessage({ type: 'start', сеанс: 7, engine: 'rnnoise', wasm, readable, writable, gate: { openThreshold: -70 }, ...start });
  let stamp = 0;
  const feed: Rig['feed'] = async (frames, options = {}) => {
    const rate = options.rate ?? 48_000;
    const channels = options.channels ?? 1;
    const n = rate / 100;
    for (let f = 0; f < frames; f += 1) {
      const data = new Float32Array(n * channels);
      for (let i = 0; i < data.length; i += 1) data[i] = (options.amplitude ?? 0.1) * Math.sin((2 * Math.PI * 440 * (stamp / 1e6 + (i % n) / rate)));
      try {
        input.enqueue(new FakeAudioData({ sampleRate: rate, numberOfFrames: n, numberOfChannels: channels, timestamp: stamp, data }));
      } catch {
        return; // the session failed the stream
      }
      stamp += 10_000;
      clock.now += options.stepMs ?? 10;
      await vi.advanceTimersByTimeAsync(options.stepMs ?? 10);
    }
  };
  return { host, posted, feed, out, clock, close: () => input.close(), closed: () => closed, ready: () => settle(() => posted.some((m) => m.type === 'running' || m.type === 'ended')) };
}

const of = (posted: Record<string, unknown>[], type: string) => posted.filter((m) => m.type === type);

describe('microphone worker sessions', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it('writes mono 48 kHz frames through RNNoise, says "running" once and reports every 500 ms', async () => {
    const r = rig();
    await r.feed(1, { channels: 2 });
    await r.ready();
    await r.feed(149, { channels: 2 });
    expect(of(r.posted, 'running')).toEqual([{ type: 'running', сеанс: 7 }]);
    expect(r.out.length).toBeGreaterThan(140);
    expect(r.out.every((f) => f.sampleRate === 48_000 && f.numberOfChannels === 1 && f.numberOfFrames === 480)).toBe(true);
    // One on the first frame and one per 500 ms over 1.5 s.
    const stats = of(r.posted, 'stats');
    expect(stats.length).toBe(4);
    expect(stats.at(-1)).toMatchObject({ сеанс: 7, framesIn: 150, разрывов: 0 });
    expect(of(r.posted, 'meter').length).toBe(15);
  });

  it('counts a 250 ms pause in delivery as one input break', async () => {
    const r = rig();
    await r.feed(1);
    await r.ready();
    await r.feed(30);
    await r.feed(1, { stepMs: 250 });
    await r.feed(30);
    await vi.advanceTimersByTimeAsync(500);
    expect(of(r.posted, 'stats').at(-1)).toMatchObject({ разрывов: 1 });
  });

  it('resamples a 44.1 kHz capture to the chain rate of 48 kHz without the echo stage', async () => {
    const r = rig();
    await r.feed(1, { rate: 44_100 });
    await r.ready();
    await r.feed(100, { rate: 44_100 });
    expect(of(r.posted, 'unsupported')).toEqual([]);
    expect(r.out.length).toBeGreaterThan(50);
    expect(new Set(r.out.map((frame) => frame.sampleRate))).toEqual(new Set([48_000]));
  });

  it('refuses another rate with the echo stage asked for', async () => {
    const r = rig({ aec: { holdMax: 960 } });
    await r.feed(2, { rate: 44_100 });
    expect(of(r.posted, 'unsupported')).toEqual([{ type: 'unsupported', reason: 'sampleRate 44100', сеанс: 7 }]);
    expect(of(r.posted, 'ended')).toMatchObject([{ сеанс: 7 }]);
    expect(r.out).toEqual([]);
  });

  it('ends the pipe when the session has no model bytes', async () => {
    const r = rig({ wasm: undefined });
    await r.feed(2);
    expect(of(r.posted, 'ended')).toEqual([{ type: 'ended', reason: 'rnnoise: модель не передана', сеанс: 7 }]);
  });

  it('drops and counts malformed messages and those of another session, and keeps running', async () => {
    const r = rig();
    await r.feed(5);
    await r.ready();
    for (const bad of [null, 'ptt', { type: 'ptt' }, { type: 'boost', factor: 'x' }, { type: 'gate', openThreshold: Number.NaN }, { type: 'nope' }, { type: 'end', сеанс: 3 }, { type: 'far', on: true, сеанс: 3 }]) r.host.onMessage(bad);
    await r.feed(60);
    await vi.advanceTimersByTimeAsync(500);
    expect(r.host.dropped).toBe(7);
    expect(of(r.posted, 'ended')).toEqual([]);
    expect(of(r.posted, 'stats').at(-1)).toMatchObject({ framesIn: 65, droppedMessages: 7 });
  });

  it('a capture that ends ends the pipe with "done", and its session reports no more', async () => {
    const r = rig();
    await r.feed(5);
    await r.ready();
    r.close();
    await vi.advanceTimersByTimeAsync(10);
    expect(of(r.posted, 'ended')).toEqual([{ type: 'ended', reason: 'done', сеанс: 7 }]);
    const before = r.posted.length;
    await vi.advanceTimersByTimeAsync(2_000);
    expect(r.posted.length).toBe(before);
  });

  it('ends its own session on "end", and posts nothing after "stop"', async () => {
    const r = rig();
    await r.feed(5);
    r.host.onMessage({ type: 'end', сеанс: 7 });
    await vi.advanceTimersByTimeAsync(10);
    expect(of(r.posted, 'ended')).toEqual([{ type: 'ended', reason: 'end', сеанс: 7 }]);
    const before = r.posted.length;
    const second = rig();
    second.host.onMessage({ type: 'stop' });
    await second.feed(3);
    expect(second.closed()).toBe(true);
    expect(of(second.posted, 'running')).toEqual([]);
    expect(r.posted.length).toBe(before);
  });
});

describe('microphone worker with DeepFilterNet', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  const df = join(import.meta.dirname, '../../../../../df');
  const engineFile = join(mkdtempSync(join(tmpdir(), 'df-engine-')), 'engine.wasm');
  execFileSync('wat2wasm', [join(df, 'testing/fixtureEngine.wat'), '-o', engineFile]);
  const deepFilter = { wasmModule: new WebAssembly.Module(readFileSync(engineFile)), modelBytes: new Uint8Array([1, 2, 3, 4]), suppressionDb: 100, workletUrl: pathToFileURL(join(df, 'worklet.ts')).href };

  it('prepares its engine, keeps it past a session\'s end and lends it to the next session', async () => {
    const posted: Record<string, unknown>[] = [];
    const host = new MicWorkerHost((m) => posted.push(m), () => undefined, { now: () => Date.now(), timeOrigin: 0 });
    host.onMessage({ type: 'prepare', deepFilter });
    await settle(() => posted.length > 0);
    expect(posted).toEqual([{ type: 'prepared' }]);
    const session = async (сеанс: number) => {
      let input!: ReadableStreamDefaultController<FakeAudioData>;
      const readable = new ReadableStream<FakeAudioData>({ start: (c) => void (input = c) });
      // The second session carries no assets: only the kept engine can serve it.
      host.onMessage({ type: 'start', сеанс, engine: 'deepfilter', readable, writable: new WritableStream() });
      for (let f = 0; f < 3; f += 1) {
        input.enqueue(new FakeAudioData({ sampleRate: 48_000, numberOfFrames: 480, numberOfChannels: 1, timestamp: f * 10_000, data: new Float32Array(480).fill(0.1) }));
        await vi.advanceTimersByTimeAsync(10);
      }
      await settle(() => of(posted, 'running').some((m) => m.сеанс === сеанс));
      host.onMessage({ type: 'end', сеанс });
      await vi.advanceTimersByTimeAsync(10);
    };
    await session(1);
    await session(2);
    expect(of(posted, 'running')).toEqual([{ type: 'running', сеанс: 1 }, { type: 'running', сеанс: 2 }]);
    expect(of(posted, 'ended')).toEqual([{ type: 'ended', reason: 'end', сеанс: 1 }, { type: 'ended', reason: 'end', сеанс: 2 }]);
  });
});

describe('the echo stage of a worker session', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  function rawStream() {
    let controller!: ReadableStreamDefaultController<FakeAudioData>;
    const readable = new ReadableStream<FakeAudioData>({ start: (c) => void (controller = c) });
    let stamp = 0;
    return {
      readable,
      cancelled: () => {
        try {
          controller.enqueue(new FakeAudioData({ sampleRate: 48_000, numberOfFrames: 480, numberOfChannels: 1, timestamp: 0, data: new Float32Array(480) }));
          return false;
        } catch {
          return true;
        }
      },
      push(frames: number) {
        for (let f = 0; f < frames; f += 1) {
          const data = Float32Array.from({ length: 480 }, (_, i) => 0.1 * Math.sin((2 * Math.PI * 440 * (stamp / 1e6 + i / 48_000))));
          controller.enqueue(new FakeAudioData({ sampleRate: 48_000, numberOfFrames: 480, numberOfChannels: 1, timestamp: stamp, data }));
          stamp += 10_000;
        }
      },
    };
  }

  it('reads the raw capture, reports the stage every 500 ms and writes frames 240 samples earlier in time', async () => {
    const r = rig({ aec: { holdMax: 960 } });
    const raw = rawStream();
    r.host.onMessage({ type: 'aec-raw', сеанс: 7, readable: raw.readable });
    raw.push(1);
    await r.feed(1);
    await r.ready();
    for (let step = 0; step < 60; step += 1) {
      raw.push(1);
      await r.feed(1);
    }
    const stats = of(r.posted, 'stats').at(-1) as { aec: Record<string, unknown> | null };
    expect(stats.aec).toMatchObject({ rawFrames: expect.any(Number), ценаМкс: expect.any(Number), ждалРаз: expect.any(Number) });
    expect(stats.aec?.rawFrames as number).toBeGreaterThan(40);
    // The stage holds the processed capture 240 samples, so each frame is stamped 5 ms before its input.
    expect(new Set(r.out.map((frame) => (frame.timestamp + 10_000) % 10_000))).toEqual(new Set([5_000]));
    expect(of(r.posted, 'aec-error')).toEqual([]);
  });

  it('hands the far port its buffers back in eights and counts malformed far messages', async () => {
    const r = rig({ aec: { holdMax: 960 } });
    const channel = new MessageChannel();
    const back: unknown[] = [];
    channel.port2.onmessage = (event) => back.push(event.data);
    r.host.onMessage({ type: 'aec-far', сеанс: 7, port: channel.port1 });
    for (let batch = 0; batch < 8; batch += 1) {
      const d = new Float32Array(512);
      channel.port2.postMessage({ f: batch * 512, n: 512, d }, [d.buffer]);
    }
    channel.port2.postMessage({ f: 'later', n: 512 });
    await settle(() => back.length > 0);
    expect(back).toHaveLength(1);
    expect((back[0] as { back: ArrayBuffer[] }).back).toHaveLength(8);
    await r.feed(1);
    await r.ready();
    await r.feed(60);
    expect((of(r.posted, 'stats').at(-1) as { droppedMessages: number }).droppedMessages).toBe(1);
    channel.port2.close();
  });

  it('cancels the raw stream and closes the far port of another session or of a session without the stage', async () => {
    for (const start of [{ aec: { holdMax: 960 } }, {}]) {
      const r = rig(start);
      const raw = rawStream();
      const channel = new MessageChannel();
      let closedPort = false;
      channel.port2.addEventListener('close', () => (closedPort = true));
      const сеанс = 'aec' in start ? 8 : 7;
      r.host.onMessage({ type: 'aec-raw', сеанс, readable: raw.readable });
      r.host.onMessage({ type: 'aec-far', сеанс, port: channel.port1 });
      await settle(() => closedPort && raw.cancelled());
      expect(raw.cancelled()).toBe(true);
      expect(closedPort).toBe(true);
    }
  });
});
