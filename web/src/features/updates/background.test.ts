// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../services/bridge/fakeShellForTests';
import { startBackgroundDownload, type DownloaderState } from './backgroundDownload';
import { checkForUpdate, type UpdateOffer } from './checkForUpdate';
import { noProgress, percentOf, withEvent } from './downloadProgress';
import { RETRY_KEY } from './retryRecord';

const offer = (download: () => Promise<void>, over: Partial<UpdateOffer> = {}): UpdateOffer => ({
  version: '0.9.0',
  body: '',
  nativePhase: 'idle',
  receivedBytes: null,
  totalBytes: null,
  download,
  install: async () => undefined,
  ...over,
});

beforeEach(() => {
  vi.useFakeTimers();
  sessionStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('background downloads', () => {
  it('retries after 1, 5, 15 and then every 60 minutes', async () => {
    const states: DownloaderState[] = [];
    const download = vi.fn(async () => Promise.reject(new Error('managed-update-download-failed')));
    const start = Date.now();
    const downloader = startBackgroundDownload({ update: offer(download), storage: sessionStorage, blocked: () => false, onState: (state) => states.push(state) });
    await vi.advanceTimersByTimeAsync(0);
    for (const minutes of [1, 5, 15, 60, 60]) await vi.advanceTimersByTimeAsync(minutes * 60_000);
    const delays: number[] = [];
    let at = start;
    for (const state of states.filter((item) => item.phase === 'fallback')) {
      delays.push((state.retryAt! - at) / 60_000);
      at = state.retryAt!;
    }
    expect(delays.slice(0, 6)).toEqual([1, 5, 15, 60, 60, 60]);
    expect(JSON.parse(sessionStorage.getItem(RETRY_KEY)!).attempts).toBe(4);
    downloader.dispose();
  });

  it('a success forgets the schedule and reports ready; a cancel reports paused', async () => {
    sessionStorage.setItem(RETRY_KEY, JSON.stringify({ version: '0.9.0', attempts: 2, retryAt: 0 }));
    const states: string[] = [];
    startBackgroundDownload({ update: offer(async () => undefined), storage: sessionStorage, blocked: () => false, onState: (state) => states.push(state.phase) });
    await vi.advanceTimersByTimeAsync(0);
    expect(states).toEqual(['downloading', 'ready']);
    expect(sessionStorage.getItem(RETRY_KEY)).toBeNull();
    const paused: string[] = [];
    startBackgroundDownload({ update: offer(async () => Promise.reject('managed-update-cancelled')), storage: sessionStorage, blocked: () => false, onState: (state) => paused.push(state.phase) });
    await vi.advanceTimersByTimeAsync(0);
    expect(paused.slice(0, 2)).toEqual(['downloading', 'paused']);
  });

  it('waits while busy, and cancels a running native download when a busy period starts', async () => {
    let busy = true;
    let finish: () => void = () => undefined;
    const download = vi.fn(() => new Promise<void>((done) => (finish = done)));
    const cancel = vi.fn(async () => undefined);
    const update = offer(download, { background: { cancel, subscribe: async () => () => undefined } });
    const downloader = startBackgroundDownload({ update, storage: sessionStorage, blocked: () => busy, onState: () => undefined });
    await vi.advanceTimersByTimeAsync(0);
    expect(download).not.toHaveBeenCalled();
    busy = false;
    downloader.wake();
    expect(download).toHaveBeenCalledTimes(1);
    busy = true;
    downloader.wake();
    downloader.wake();
    expect(cancel).toHaveBeenCalledTimes(1);
    finish();
    downloader.dispose();
  });
});

describe('state events', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = installFakeShell();
    shell.reply('managed_update_check', { value: { controlVersion: 1, generation: 2, version: '0.9.0', phase: 'idle' } });
    shell.reply('managed_update_background_supported', { value: true });
  });
  afterEach(() => shell.remove());

  it('takes only a newer sequence of the same update', async () => {
    const status = (over: Record<string, unknown> = {}) => ({ controlVersion: 1, generation: 2, version: '0.9.0', phase: 'downloading', downloadedBytes: 1, totalBytes: 10, ...over });
    shell.reply('managed_update_background_status', { value: { sequence: 3, status: status() } });
    const update = await checkForUpdate();
    const seen: unknown[] = [];
    await update!.background!.subscribe((state) => seen.push(state));
    shell.fire('managed-update-state', { sequence: 3, status: status({ phase: 'verifying' }) });
    shell.fire('managed-update-state', { sequence: 4, status: status({ generation: 3, phase: 'ready' }) });
    shell.fire('managed-update-state', { sequence: 5, status: status({ phase: 'ready', downloadedBytes: 10 }) });
    expect(seen).toEqual([
      { phase: 'downloading', receivedBytes: 1, totalBytes: 10 },
      { phase: 'ready', receivedBytes: 10, totalBytes: 10 },
    ]);
  });
});

describe('foreground progress', () => {
  it.each([
    { events: [{ event: 'Started', data: { contentLength: 100 } }, { event: 'Progress', data: { chunkLength: 100 } }], percent: 99 },
    { events: [{ event: 'Started', data: { contentLength: 100 } }, { event: 'Progress', data: { chunkLength: 150 } }], percent: null },
    { events: [{ event: 'Started', data: { contentLength: 0 } }, { event: 'Progress', data: { chunkLength: 5 } }], percent: null },
    { events: [{ event: 'Started', data: { contentLength: 200 } }, { event: 'Progress', data: { chunkLength: -5 } }, { event: 'Progress', data: { chunkLength: 101 } }], percent: 50 },
  ])('$events gives $percent %', ({ events, percent }) => {
    expect(percentOf(events.reduce(withEvent, noProgress))).toBe(percent);
  });
});
