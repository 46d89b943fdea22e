// @vitest-environment jsdom
import { Track } from 'livekit-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../services/bridge/fakeShellForTests';
import { framePlatform } from '../../../services/bridge/screen/capturePlatform';
import { writeFrame } from '../../../services/bridge/screen/frameFormat';
import { ScreenShare, type ShareRoom } from './screenShare';

vi.stubGlobal('MediaStream', class {});
vi.stubGlobal('RTCRtpSender', { getCapabilities: () => ({ codecs: [], headerExtensions: [] }) });

function mediaTrack(kind: 'audio' | 'video', settings: Record<string, unknown>, handle?: string) {
  return {
    id: `${kind}-${Math.random()}`,
    kind,
    enabled: true,
    muted: false,
    readyState: 'live',
    contentHint: '',
    getSettings: () => settings,
    getConstraints: () => ({}),
    getCaptureHandle: () => (handle ? { handle } : null),
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
    stop: vi.fn(),
  };
}

function localTrack(kind: 'audio' | 'video', settings: Record<string, unknown>, handle?: string) {
  return { kind, source: kind === 'video' ? Track.Source.ScreenShare : Track.Source.ScreenShareAudio, mediaStreamTrack: mediaTrack(kind, settings, handle), isMuted: false, stop: vi.fn(), sender: undefined };
}

function rig(options: { video?: Record<string, unknown>; audio?: Record<string, unknown> | null; handle?: string; remote?: Record<string, Record<string, string>> } = {}) {
  const published: { track: { kind: string; source?: string }; options: Record<string, unknown> }[] = [];
  const unpublished: unknown[] = [];
  const captureAsked: Record<string, unknown>[] = [];
  const remote = new Map(Object.entries(options.remote ?? {}).map(([identity, attributes]) => [identity, { identity, attributes }]));
  const room = {
    remoteParticipants: remote,
    localParticipant: {
      identity: 'me',
      permissions: undefined,
      createScreenTracks: vi.fn(async (asked: Record<string, unknown>) => {
        captureAsked.push(asked);
        const tracks: unknown[] = [localTrack('video', options.video ?? { width: 1920, height: 1080, displaySurface: 'monitor' }, options.handle)];
        if (asked.audio && options.audio !== null) tracks.push(localTrack('audio', options.audio ?? {}));
        return tracks;
      }),
      publishTrack: vi.fn(async (track: { kind: string }, publishOptions: Record<string, unknown>) => void published.push({ track, options: publishOptions })),
      unpublishTrack: vi.fn(async (track: unknown) => void unpublished.push(track)),
      getTrackPublication: () => undefined,
      publishData: vi.fn(async () => undefined),
    },
  };
  const handlers = { onScreenVideoFailure: vi.fn(), onScreenLegToken: vi.fn(async () => 'leg-token') };
  const share: ShareRoom = { room: room as never, handlers, closed: () => false, emit: vi.fn(), roomUrl: () => 'wss://room.example', claim: vi.fn(), oneTemporalLayer: async () => true };
  return { screen: new ScreenShare(share), published, unpublished, captureAsked, handlers, share };
}

const current = { current: () => true };

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: { getSupportedConstraints: () => ({}) } });
});
afterEach(() => vi.restoreAllMocks());

describe('browser capture', () => {
  it('publishes VP8 with the 1280×720 step kept for a 1920×1080 source at "1440p60"', async () => {
    const { screen, published, captureAsked } = rig({ audio: null });
    await screen.startScreenShare('1440p60', false, current);
    expect(captureAsked[0]).toMatchObject({ audio: false, selfBrowserSurface: 'exclude', resolution: { width: 2560, height: 1440, frameRate: 60 } });
    expect(published[0].options).toMatchObject({ videoCodec: 'vp8', simulcast: true, screenShareSimulcastLayers: [{ width: 1280, height: 720 }], source: Track.Source.ScreenShare });
  });

  it.each([
    ['a whole screen', 'monitor', 'none', 1],
    ['a tab', 'browser', 'live', 2],
  ] as const)('without own-audio exclusion, the sound of %s is %s', async (_name, displaySurface, state, publications) => {
    const { screen, published, captureAsked } = rig({ video: { width: 1920, height: 1080, displaySurface } });
    expect(await screen.startScreenShare('1080p30', true, current)).toBe(state);
    expect(captureAsked[0]).toMatchObject({ audio: true, systemAudio: 'exclude' });
    expect(published).toHaveLength(publications);
  });

  it("never publishes the page's own tab sound", async () => {
    const { screen, published } = rig({ video: { width: 1280, height: 720, displaySurface: 'browser' }, handle: 'quorin-own-audio-v1' });
    expect(await screen.startScreenShare('1080p30', true, current)).toBe('none');
    expect(published.map((entry) => entry.track.kind)).toEqual(['video']);
  });

  it('publishes again without sound when the system refuses the sound', async () => {
    const { screen, published, captureAsked, share } = rig();
    const create = (share.room.localParticipant as unknown as { createScreenTracks: ReturnType<typeof vi.fn> }).createScreenTracks;
    const original = create.getMockImplementation() as (asked: Record<string, unknown>) => Promise<unknown[]>;
    create.mockImplementationOnce(async () => {
      throw Object.assign(new Error('Could not start audio source'), { name: 'NotReadableError' });
    });
    create.mockImplementation(original);
    await screen.startScreenShare('1080p30', true, current);
    expect(captureAsked.at(-1)).toMatchObject({ audio: false });
    expect(screen.screenAudioDenied).toEqual({ name: 'NotReadableError', message: 'Could not start audio source' });
    expect(published).toHaveLength(1);
  });

  it('fails a start that is no longer current with "запуск показа отменён"', async () => {
    const { screen, published } = rig();
    await expect(screen.startScreenShare('1080p30', false, { current: () => false })).rejects.toMatchObject({ name: 'AbortError', message: 'запуск показа отменён' });
    expect(published).toHaveLength(0);
  });
});

describe('native frames', () => {
  let shell: FakeShell;
  const worker = {
    onmessage: null as ((event: MessageEvent<unknown>) => void) | null,
    onerror: null,
    postMessage(message: unknown) {
      queueMicrotask(() => {
        if (message instanceof ArrayBuffer) worker.onmessage?.({ data: { тип: 'разобрано', parsed: 1 } } as MessageEvent);
        else if ((message as { писать?: unknown }).писать) worker.onmessage?.({ data: { тип: 'готов' } } as MessageEvent);
      });
    },
    terminate: vi.fn(),
  };

  beforeEach(() => {
    shell = installFakeShell();
    vi.spyOn(framePlatform, 'hasGenerator').mockReturnValue(true);
    vi.spyOn(framePlatform, 'generator').mockImplementation(() => ({ track: mediaTrack('video', { width: 1920, height: 1080 }) as unknown as MediaStreamTrack, writable: new WritableStream() }));
    vi.spyOn(framePlatform, 'frameWorker').mockReturnValue(worker as unknown as Worker);
    for (const command of ['screen_capture_ack', 'screen_capture_stop', 'screen_native_share_stop']) shell.reply(command, { value: null });
    shell.reply('screen_native_share_supported', { value: 7 });
    // As this shell does: no share leg offers its capture to the page.
    shell.reply('screen_capture_start', (args) => {
      if ((args as { nativeShareRequestId?: unknown }).nativeShareRequestId !== undefined) throw 'исходный показ уже завершён';
      setTimeout(() => {
        const channel = shell.channels.at(-1);
        if (channel) shell.push(channel.id, writeFrame(4, 4, 0, Date.now() * 1000, 'BGRA'));
      }, 5);
      return [1920, 1080];
    });
  });
  afterEach(() => shell.remove());

  it('keeps a share on page-published frames from the start when a viewer has no "vleg"', async () => {
    const { screen, published } = rig({ remote: { anna: { vlega: '1', dec: 'vp8,h264' } } });
    expect(await screen.startScreenShareNative({ id: 'screen:1', pid: 0, окно: false }, '1080p30', false, current)).toBe('none');
    expect(shell.calls.map((call) => call.command)).not.toContain('screen_native_share_start');
    expect(shell.calls.find((call) => call.command === 'screen_capture_start')?.args).toMatchObject({ sourceId: 'screen:1', maxSide: 1920, fps: 30 });
    expect(published[0].options).toMatchObject({ source: Track.Source.ScreenShare, videoCodec: 'vp8' });
    expect(screen.screenSurface).toBe('monitor');
    await screen.stopScreenShare();
    expect(shell.calls.map((call) => call.command)).toContain('screen_capture_stop');
  });

  it.each([
    ['frame-conversion', 'ends the share', 0],
    ['capture-failed', 'moves the picture to the page', 1],
  ] as const)('a leg that dies with "%s" %s', async (code, _what, pagePublications) => {
    vi.useFakeTimers();
    const { screen, published, handlers } = rig({ remote: { anna: { vleg: '1', vlega: '1', dec: 'vp8,h264' } } });
    shell.reply('screen_native_share_start', { value: { width: 1920, height: 1080 } });
    shell.reply('screen_native_share_stats', { value: { alive: true } });
    const started = screen.startScreenShareNative({ id: 'screen:1', pid: 0, окно: false }, '1080p60', false, current);
    await vi.advanceTimersByTimeAsync(10);
    expect(await started).toBe('none');
    expect(shell.calls.find((call) => call.command === 'screen_native_share_start')?.args).toMatchObject({ pageEpoch: 7, request: { url: 'wss://room.example', token: 'leg-token', sourceId: 'screen:1', maxSide: 1920, fps: 60, maxBitrate: 8_000_000 } });
    expect(published).toHaveLength(0);
    shell.reply('screen_native_share_stats', { value: { alive: false, failure: { code, message: 'сбой' } } });
    await vi.advanceTimersByTimeAsync(2100);
    await vi.advanceTimersByTimeAsync(100);
    expect(published).toHaveLength(pagePublications);
    expect(handlers.onScreenVideoFailure).toHaveBeenCalledTimes(pagePublications === 0 ? 1 : 0);
    expect(shell.calls.map((call) => call.command)).toContain('screen_native_share_stop');
    vi.useRealTimers();
  });

  it('shares a window whose owner process id is 0 without sound', async () => {
    const { screen, published } = rig();
    shell.reply('screen_native_share_supported', { value: 'нет' });
    expect(await screen.startScreenShareNative({ id: 'window:9', pid: 0, окно: true }, '1080p30', true, current)).toBe('none');
    expect(screen.screenAudioNativeFailed).toBe(true);
    expect(published).toHaveLength(1);
    expect(shell.calls.map((call) => call.command)).not.toContain('screen_audio_start');
  });
});
