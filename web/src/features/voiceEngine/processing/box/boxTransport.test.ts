import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BoxEnv, WorkerPort } from './boxEnv';
import { startBoxTransport } from './boxTransport';
import { clearSpareOwner, prepareSpareWorker, setSpareOwner, spareReadyNow } from './spareWorker';

class FakeWorker implements WorkerPort {
  posted: Record<string, unknown>[] = [];
  terminated = false;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: { message?: string }) => void) | null = null;
  postMessage(message: unknown) {
    this.posted.push(message as Record<string, unknown>);
  }
  terminate() {
    this.terminated = true;
  }
  say(data: Record<string, unknown>) {
    this.onmessage?.({ data });
  }
  last(type: string) {
    return this.posted.filter((m) => m.type === type).at(-1);
  }
}

const track = (settings: Record<string, unknown> = {}) =>
  ({ readyState: 'live', enabled: true, stop: vi.fn(), getSettings: () => settings, getConstraints: () => ({}) }) as unknown as MediaStreamTrack;

function env(overrides: Partial<BoxEnv> = {}) {
  const workers: FakeWorker[] = [];
  const assets = { wasmModule: new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])), modelBytes: new Uint8Array([1, 2, 3]) };
  const e: BoxEnv = {
    probe: () => true,
    makeWorker: () => {
      const w = new FakeWorker();
      workers.push(w);
      return w;
    },
    reader: () => new ReadableStream(),
    generator: () => ({ track: track(), writable: new WritableStream() }),
    rnnoiseBytes: async () => new ArrayBuffer(8),
    deepFilter: () => assets,
    workletUrl: () => 'http://page/df/worklet.js',
    openRaw: async () => ({ getAudioTracks: () => [track()], getTracks: () => [] }) as unknown as MediaStream,
    timeOrigin: () => 0,
    ...overrides,
  };
  return { e, workers, assets };
}

/** Starts a transport and answers "running" for its session once the worker got "start". */
async function started(e: BoxEnv, workers: FakeWorker[], options: Parameters<typeof startBoxTransport>[1]) {
  const pending = startBoxTransport(track({ deviceId: 'mic-1' }), options, e);
  await vi.advanceTimersByTimeAsync(0);
  const worker = workers.at(-1) as FakeWorker;
  worker.say({ type: 'running', сеанс: worker.last('start')?.сеанс });
  return { transport: await pending, worker };
}

describe('box transport', () => {
  const owner = {};
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => {
    clearSpareOwner(owner);
    vi.useRealTimers();
  });

  it('parks a healthy DeepFilterNet worker and reuses it, waiting only 3 s for "running"', async () => {
    const { e, workers } = env();
    setSpareOwner(owner, () => true);
    const first = await started(e, workers, { denoise: true, engine: 'deepfilter', хозяин: owner });
    expect(first.worker.last('start')?.deepFilter).toMatchObject({ suppressionDb: 100, workletUrl: 'http://page/df/worklet.js' });
    first.transport.stop();
    expect(first.worker.last('end')).toEqual({ type: 'end', сеанс: first.worker.last('start')?.сеанс });
    expect(first.worker.last('stop')).toBeUndefined();
    expect(spareReadyNow()).toBe(true);

    const second = startBoxTransport(track(), { denoise: true, engine: 'deepfilter', хозяин: owner }, e);
    const failed = expect(second).rejects.toThrow('deepfilter: вход не дал звука за 3 с');
    await vi.advanceTimersByTimeAsync(3_000);
    await failed;
    expect(workers).toHaveLength(1);
    // The reused worker already holds its engine: no assets travel again.
    expect(first.worker.last('start')?.deepFilter).toBeUndefined();
  });

  it('never parks a transport marked unhealthy, and stops its worker 250 ms later', async () => {
    const { e, workers } = env();
    setSpareOwner(owner, () => true);
    const { transport, worker } = await started(e, workers, { denoise: true, engine: 'deepfilter', хозяин: owner });
    transport.неИсправен();
    transport.stop();
    expect(worker.last('stop')).toEqual({ type: 'stop' });
    expect(spareReadyNow()).toBe(false);
    await vi.advanceTimersByTimeAsync(250);
    expect(worker.terminated).toBe(true);
  });

  it('waits 10 s for a cold DeepFilterNet worker and names the missing input', async () => {
    const { e, workers } = env();
    const pending = startBoxTransport(track(), { denoise: true, engine: 'deepfilter' }, e);
    const failed = expect(pending).rejects.toThrow('deepfilter: вход не дал звука за 10 с');
    await vi.advanceTimersByTimeAsync(10_000);
    await failed;
    expect(workers[0].terminated).toBe(true);
  });

  it('ignores and counts messages of another session or of the wrong shape', async () => {
    const { e, workers } = env();
    const onSilence = vi.fn();
    const { transport, worker } = await started(e, workers, { denoise: false, onSilence });
    const сеанс = worker.last('start')?.сеанс as number;
    worker.say({ type: 'silence', silent: true, сеанс: сеанс + 100 });
    worker.say({ type: 'silence', silent: 'yes', сеанс });
    worker.say({ type: 'silence', silent: true });
    worker.say({ type: 'silence', silent: true, сеанс });
    expect(onSilence.mock.calls).toEqual([[true]]);
    expect(transport.dropped()).toBe(3);
  });

  it('fails the start with the reason of "unsupported" and leaves nothing running', async () => {
    const { e, workers } = env();
    const pending = startBoxTransport(track(), { denoise: false }, e);
    await vi.advanceTimersByTimeAsync(0);
    workers[0].say({ type: 'unsupported', reason: 'sampleRate 44100', сеанс: workers[0].last('start')?.сеанс });
    await expect(pending).rejects.toThrow('sampleRate 44100');
    expect(workers[0].terminated).toBe(true);
  });

  it('closes far-reference ports at once with the echo stage off', async () => {
    const { e, workers } = env();
    const { transport, worker } = await started(e, workers, { denoise: true });
    const port = { close: vi.fn() } as unknown as MessagePort;
    transport.aecFar(port);
    expect(port.close).toHaveBeenCalled();
    expect(worker.last('aec-far')).toBeUndefined();
  });

  it('refuses a raw capture that still cancels echo and never sends it to the worker', async () => {
    const raw = track({ echoCancellation: true, noiseSuppression: false, autoGainControl: false });
    const openRaw = vi.fn(async () => ({ getAudioTracks: () => [raw], getTracks: () => [raw] }) as unknown as MediaStream);
    const { e, workers } = env({ openRaw });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { worker } = await started(e, workers, { denoise: true, aec: { deviceId: 'mic-1' } });
    await vi.advanceTimersByTimeAsync(0);
    expect(openRaw).toHaveBeenCalledWith({ audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false, voiceIsolation: false, deviceId: { exact: 'mic-1' } } });
    expect(worker.last('aec-raw')).toBeUndefined();
    expect(raw.stop).toHaveBeenCalled();
    expect(String(warn.mock.calls.at(-1)?.[1])).toContain('сырой пришёл с обработкой — echoCancellation: хотели false, стоит true');
    warn.mockRestore();
  });
});

describe('spare DeepFilterNet worker', () => {
  const owner = {};
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => {
    clearSpareOwner(owner);
    vi.useRealTimers();
  });

  it('answers "готов" on "prepared" and is discarded when the rule says no at the next 5 s poll', async () => {
    const { e, workers } = env();
    let wanted = true;
    setSpareOwner(owner, () => wanted);
    const answer = prepareSpareWorker(owner, e);
    workers[0].say({ type: 'prepared' });
    expect(await answer).toBe('готов');
    wanted = false;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(spareReadyNow()).toBe(false);
    expect(workers[0].terminated).toBe(true);
  });

  it.each([
    ['another owner', {}, (w: FakeWorker) => w, 'нет'],
    ['a refused start', owner, (w: FakeWorker) => w.say({ type: 'prepare-failed', reason: 'deepfilter: модель не встала — x' }), { отказ: 'deepfilter: модель не встала — x' }],
    ['a worker error', owner, (w: FakeWorker) => w.onerror?.({ message: 'boom' }), { отказ: 'worker: boom' }],
  ] as const)('answers %s', async (_name, asker, act, expected) => {
    const { e, workers } = env();
    setSpareOwner(owner, () => true);
    const answer = prepareSpareWorker(asker, e);
    if (workers[0]) act(workers[0]);
    expect(await answer).toEqual(expected);
  });

  it('gives up after 10 s without an answer', async () => {
    const { e } = env();
    setSpareOwner(owner, () => true);
    const answer = prepareSpareWorker(owner, e);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await answer).toEqual({ отказ: 'движок не встал за 10 с' });
  });
});
