// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../fakeShellForTests';
import { framePlatform } from './capturePlatform';
import { writeFrame } from './frameFormat';
import { startNativeScreenCapture } from './nativeCapture';
import { sourceThumbnails, stopSourceThumbnails } from './screenSources';

/** A frame worker that parses what it is sent at once, as the real one does. */
class FakeWorker {
  onmessage: ((event: MessageEvent<unknown>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  posted: unknown[] = [];
  terminated = false;
  silent = false;
  private count = 0;
  postMessage(message: unknown) {
    this.posted.push(message);
    if (this.silent) return;
    queueMicrotask(() => {
      if (message instanceof ArrayBuffer) this.onmessage?.({ data: { тип: 'разобрано', parsed: ++this.count } } as MessageEvent);
      else if ((message as { писать?: unknown }).писать) this.onmessage?.({ data: { тип: 'готов' } } as MessageEvent);
    });
  }
  say(data: unknown) {
    this.onmessage?.({ data } as MessageEvent);
  }
  terminate() {
    this.terminated = true;
  }
}

let shell: FakeShell;
let worker: FakeWorker;
const track = { stop: vi.fn() } as unknown as MediaStreamTrack;

beforeEach(() => {
  vi.useFakeTimers();
  shell = installFakeShell();
  worker = new FakeWorker();
  vi.spyOn(framePlatform, 'hasGenerator').mockReturnValue(true);
  vi.spyOn(framePlatform, 'generator').mockReturnValue({ track, writable: new WritableStream() });
  vi.spyOn(framePlatform, 'frameWorker').mockReturnValue(worker as unknown as Worker);
  for (const command of ['screen_capture_ack', 'screen_capture_stop', 'screen_source_shots_stop']) shell.reply(command, { value: null });
  shell.reply('screen_capture_alive', { value: true });
});

afterEach(() => {
  shell.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const calls = (command: string) => shell.calls.filter((call) => call.command === command).map((call) => call.args as Record<string, unknown>);
const frame = (sequence: number) => writeFrame(4, 4, sequence, Date.now() * 1000, 'BGRA');

async function started(options: { firstFrameAfterMs?: number; maxSide?: number } = {}) {
  shell.reply('screen_capture_start', () => [1920, 1080]);
  const onFailure = vi.fn();
  const handle = startNativeScreenCapture('screen:1', options.maxSide ?? 1920, 30, null, onFailure);
  await vi.advanceTimersByTimeAsync(1);
  const channel = shell.channels[0];
  await vi.advanceTimersByTimeAsync(options.firstFrameAfterMs ?? 10);
  shell.push(channel.id, frame(0));
  await vi.advanceTimersByTimeAsync(1);
  return { handle: await handle, onFailure, channel };
}

describe('native screen capture', () => {
  it('turns pushed frames into a live track and acknowledges at once two frames ahead and once a second while idle', async () => {
    const { handle, channel } = await started();
    expect(handle?.дорожка).toBe(track);
    expect(handle?.размер).toEqual({ ширина: 1920, высота: 1080 });
    expect(calls('screen_capture_start')[0]).toMatchObject({ heartbeat: true, sourceId: 'screen:1', maxSide: 1920, fps: 30, stream: expect.anything() });
    shell.push(channel.id, frame(1));
    await vi.advanceTimersByTimeAsync(1);
    expect(calls('screen_capture_ack').at(-1)).toMatchObject({ parsed: 2 });
    shell.push(channel.id, frame(2));
    await vi.advanceTimersByTimeAsync(100);
    expect(calls('screen_capture_ack').at(-1)).toMatchObject({ parsed: 3 });
    // Idle: the same count once a second, not on every tick.
    const before = calls('screen_capture_ack').length;
    await vi.advanceTimersByTimeAsync(3200);
    expect(calls('screen_capture_ack').length - before).toBe(3);
    await handle?.остановить();
    expect(calls('screen_capture_stop')).toHaveLength(1);
    expect(worker.terminated).toBe(true);
  });

  it.each([
    [100, 240],
    [5000, 3840],
  ])('sends maxSide %d as %d', async (asked, sent) => {
    await started({ maxSide: asked });
    expect(calls('screen_capture_start')[0].maxSide).toBe(sent);
  });

  it('fails a first frame after 2001 ms and stops the capture', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    shell.reply('screen_capture_start', () => [1920, 1080]);
    const handle = startNativeScreenCapture('screen:1', 1920, 30, null, vi.fn());
    await vi.advanceTimersByTimeAsync(2001);
    expect(await handle).toBeNull();
    expect(String(warn.mock.calls[0][1])).toContain('первый кадр картинки: не ответило за 2000 мс');
    expect(calls('screen_capture_stop')).toHaveLength(1);
  });

  it('ignores a parsed count beyond the frames received', async () => {
    const { handle } = await started();
    worker.silent = true;
    worker.say({ тип: 'разобрано', parsed: 7 });
    await vi.advanceTimersByTimeAsync(1100);
    expect(calls('screen_capture_ack').every((args) => (args.parsed as number) <= 1)).toBe(true);
    await handle?.остановить();
  });

  it('stays up on a still screen while the shell says it is alive, and fails with its reason when not', async () => {
    const { handle, onFailure } = await started();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(onFailure).not.toHaveBeenCalled();
    shell.reply('screen_capture_alive', { value: false });
    shell.reply('screen_capture_stats', { value: { failure: { message: 'окно закрыто', code: 'source-closed' } } });
    await vi.advanceTimersByTimeAsync(1100);
    expect(onFailure).toHaveBeenCalledWith('окно закрыто', { message: 'окно закрыто', code: 'source-closed' });
    expect(calls('screen_capture_stop')).toHaveLength(1);
    expect(handle).not.toBeNull();
  });

  it('fails a running capture whose worker reports a broken track', async () => {
    const { onFailure } = await started();
    worker.say({ тип: 'обрыв', почему: 'closed' });
    expect(onFailure).toHaveBeenCalledWith('дорожка отказала: closed');
  });
});

describe('source thumbnails', () => {
  it('drops a reply of 3 bytes and one for a stopped request', async () => {
    shell.reply('screen_source_shots', { value: new ArrayBuffer(3) });
    expect(await sourceThumbnails(['a'], 320)).toEqual([]);
    let answer: (value: ArrayBuffer) => void = () => undefined;
    shell.reply('screen_source_shots', () => new Promise<ArrayBuffer>((resolve) => (answer = resolve)));
    const pending = sourceThumbnails(['a'], 320);
    await vi.advanceTimersByTimeAsync(0);
    stopSourceThumbnails();
    const reply = new Uint8Array(4 + 4 + 1 + 12 + 4);
    answer(reply.buffer);
    expect(await pending).toEqual([]);
    expect(calls('screen_source_shots_stop')).toHaveLength(1);
  });
});
