// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../fakeShellForTests';
import { startNativeScreenSound } from './nativeSound';
import { soundPlatform } from './soundPlatform';

let shell: FakeShell;
const track = { stop: vi.fn() };

beforeEach(() => {
  vi.useFakeTimers();
  shell = installFakeShell();
  const context = {
    sampleRate: 48000,
    createMediaStreamDestination: () => ({ stream: { getTracks: () => [track], getAudioTracks: () => [track] } }),
    close: () => Promise.resolve(),
  } as unknown as AudioContext;
  vi.spyOn(soundPlatform, 'context').mockReturnValue(context);
  vi.spyOn(soundPlatform, 'loadWorklet').mockResolvedValue(undefined);
  vi.spyOn(soundPlatform, 'node').mockImplementation(() => ({ port: { postMessage: vi.fn(), onmessage: null }, connect: vi.fn(), disconnect: vi.fn() }) as unknown as AudioWorkletNode);
  for (const command of ['screen_audio_start', 'screen_audio_ack', 'screen_audio_stop']) shell.reply(command, { value: null });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  shell.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const start = (onFailure = vi.fn(), onStatus = vi.fn(), pid: number | null = 42) => ({ handle: startNativeScreenSound(onFailure, pid, undefined, 'window:1', onStatus), onFailure, onStatus });
const channels = () => ({ status: shell.channels[0], stream: shell.channels[1] });
const chunk = () => new Float32Array(1920 * 2).buffer;
const requestId = () => (shell.calls.find((call) => call.command === 'screen_audio_start')?.args as { requestId: string }).requestId;

describe('native screen sound', () => {
  it.each([0, 4294967296, 1.5])('refuses window pid %d', async (pid) => {
    expect(await startNativeScreenSound(vi.fn(), pid)).toBeNull();
    expect(shell.calls).toHaveLength(0);
  });

  it('starts on the first sound and fails with "bridge-silence" after 3000 ms without any', async () => {
    const { handle, onFailure, onStatus } = start();
    await vi.advanceTimersByTimeAsync(10);
    shell.push(channels().stream.id, chunk());
    await vi.advanceTimersByTimeAsync(10);
    expect((await handle)?.дорожка).toBe(track);
    await vi.advanceTimersByTimeAsync(4000);
    expect(onStatus).toHaveBeenCalledWith(expect.objectContaining({ code: 'bridge-silence', stage: 'silence' }));
    expect(JSON.parse(onFailure.mock.calls[0][0] as string)).toMatchObject({ code: 'bridge-silence', message: 'мост молчит дольше 3000 мс' });
    expect(shell.calls.filter((call) => call.command === 'screen_audio_stop')).toHaveLength(1);
  });

  it('waits 8000 ms after a route change, but never past 9500 ms after start', async () => {
    const early = start();
    await vi.advanceTimersByTimeAsync(1000);
    shell.push(channels().status.id, { code: 'route-changing', stage: 'route', requestId: requestId(), message: '' });
    await vi.advanceTimersByTimeAsync(7990);
    expect(early.onStatus).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(20);
    expect(await early.handle).toBeNull();
    expect(early.onStatus).toHaveBeenCalledWith(expect.objectContaining({ code: 'capture-failed', stage: 'before-start', message: 'первый кадр звука: не ответило за 8000 мс' }));

    shell.channels.length = 0;
    shell.calls.length = 0;
    const late = start();
    await vi.advanceTimersByTimeAsync(1000);
    shell.push(channels().status.id, { code: 'route-changing', stage: 'route', requestId: requestId(), message: '' });
    await vi.advanceTimersByTimeAsync(2000);
    shell.push(channels().status.id, { code: 'route-changing', stage: 'route', requestId: requestId(), message: '' });
    await vi.advanceTimersByTimeAsync(6510);
    expect(await late.handle).toBeNull();
    expect(late.onStatus.mock.calls[0][0].message).toBe('первый кадр звука: не ответило за 6500 мс');
  });

  it('passes a native failure status on and ignores another request id', async () => {
    const { handle, onStatus } = start();
    await vi.advanceTimersByTimeAsync(10);
    shell.push(channels().status.id, { code: 'window-gone', stage: 'capture', requestId: 'other', message: '' });
    shell.push(channels().status.id, { code: 'window-gone', stage: 'capture', requestId: requestId(), message: 'window-gone' });
    expect(await handle).toBeNull();
    expect(onStatus).toHaveBeenCalledTimes(1);
    expect(onStatus.mock.calls[0][0].code).toBe('window-gone');
  });
});
