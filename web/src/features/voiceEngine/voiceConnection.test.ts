// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { RoomHandlers, RoomUpdate } from '../../store/voice';
import type { MicProcessing } from './micProcessing';
import type { ProcKind } from './processing/micAssembly';

vi.stubGlobal('RTCPeerConnection', class {});
const { VoiceConnection } = await import('./voiceConnection');
// The SDK's browser shims may wrap the class when they load: the page's class is the one after that.
const PagePeerConnection = globalThis.RTCPeerConnection;

const handlers = (): RoomHandlers => ({
  onUpdate: () => undefined,
  onDropped: () => undefined,
  onDuplicate: () => undefined,
  onRemoved: () => undefined,
  onOutputRoute: () => undefined,
  onMicError: () => undefined,
  заблокирован: () => false,
  getMicBoost: () => null,
  onSourcePublished: () => undefined,
  onCaptureRetiring: () => undefined,
  onRecoveryRefused: () => undefined,
  onRegionClosed: () => undefined,
  onNativeLost: () => undefined,
  onDeviceMoved: () => undefined,
  onDeepFilterFallback: () => undefined,
  onMicProcDegraded: () => undefined,
  onDenoiseBypassed: () => undefined,
});

describe("the page's peer connection class", () => {
  it.each([
    ['the older closes first', [0, 1]],
    ['the newer closes first', [1, 0]],
  ])('is the page own again once two overlapping calls closed, %s', async (_name, order) => {
    const calls = [new VoiceConnection(handlers()), new VoiceConnection(handlers())];
    expect(globalThis.RTCPeerConnection).not.toBe(PagePeerConnection);
    for (const index of order) await calls[index].disconnect('switch');
    expect(globalThis.RTCPeerConnection).toBe(PagePeerConnection);
  });
});

describe("the connection's microphone read-outs", () => {
  it.each([
    ['RNNoise on the box', true, { kind: 'rnnoise', box: true, alive: true }, 'box', 'rnnoise'],
    ['DeepFilterNet on the graph', true, { kind: 'deepfilter', box: false, alive: true }, 'graph', 'deepfilter'],
    ['a gate on the box', true, { kind: 'boost', box: true, alive: true }, 'box', null],
    ['a processor that died', true, { kind: 'rnnoise', box: true, alive: false }, 'none', null],
    ['no processor of ours', true, null, 'none', null],
    ['no microphone published', false, { kind: 'rnnoise', box: true, alive: true }, 'none', null],
  ] as const)('name the path and the suppressor that run: %s', async (_name, published, installed, micPath, suppressor) => {
    const updates: RoomUpdate[] = [];
    const connection = new VoiceConnection({ ...handlers(), onUpdate: (update) => updates.push(update) });
    const inner = connection as unknown as { mic: { track: unknown }; processing: MicProcessing };
    if (published) inner.mic.track = { isMuted: false, mediaStreamTrack: { readyState: 'live', enabled: true, getSettings: () => ({}) }, stop: () => undefined };
    if (installed) {
      const processing = inner.processing as unknown as { micProc: unknown; procType: ProcKind; boxLive: boolean };
      processing.micProc = { isAlive: () => installed.alive, destroy: () => undefined, setGateOpen: () => undefined };
      processing.procType = installed.kind;
      processing.boxLive = installed.box;
    }
    await connection.startAudio();
    expect(updates.at(-1)).toMatchObject({ micPath, шумодавСейчас: suppressor });
    await connection.disconnect('test');
  });
});

describe('DeepFilterNet refused by the live microphone', () => {
  type Refusing = { отказатьсяОтDeepFilter(reason: string, отМикрофона: boolean, next: string, raw: unknown): void };
  type Connection = InstanceType<typeof VoiceConnection>;

  it.each([
    ['the user retries it', (c: Connection) => c.повторитьDeepFilterНаМикрофоне(), true],
    ['the input device changes', (c: Connection) => c.setInputDevice('other'), false],
  ] as const)('the update carries its reason for this microphone until %s', async (_name, clear, rebuilds) => {
    const updates: RoomUpdate[] = [];
    const told: string[] = [];
    const connection = new VoiceConnection({ ...handlers(), onUpdate: (update) => updates.push(update), onMicProcDegraded: (text) => told.push(text) });
    const media = { readyState: 'live', enabled: true, getSettings: () => ({ deviceId: 'a', groupId: 'g' }) };
    const inner = connection as unknown as { mic: { track: unknown }; processing: MicProcessing; room: { switchActiveDevice(): Promise<boolean> } };
    inner.mic.track = { isMuted: false, mediaStreamTrack: media, mute: async () => undefined, unmute: async () => undefined, stop: () => undefined };
    inner.room.switchActiveDevice = async () => true;
    const rebuild = vi.spyOn(inner.processing, 'rebuild').mockResolvedValue();
    (inner.processing as unknown as Refusing).отказатьсяОтDeepFilter('устройство занято', true, 'Переходим на RNNoise.', media);
    await connection.startAudio();
    expect(updates.at(-1)).toMatchObject({ dfОтказМикрофона: 'устройство занято' });
    expect(told).toEqual(['DeepFilterNet не запустился на этом микрофоне: устройство занято.']);
    await clear(connection);
    expect(updates.at(-1)).toMatchObject({ dfОтказМикрофона: null });
    expect(rebuild).toHaveBeenCalledTimes(rebuilds ? 1 : 0);
    await connection.disconnect('test');
  });
});

describe('joining on the page engine', () => {
  it('prepares DeepFilterNet beside the capture and lets it in only once the microphone is published', async () => {
    const connection = new VoiceConnection(handlers());
    const steps: string[] = [];
    const inner = connection as unknown as {
      room: { connect(): Promise<void> };
      processing: MicProcessing;
      mic: {
        captureMic(): Promise<unknown>;
        publishMic(track: unknown): Promise<void>;
      };
      finishConnect(): Promise<void>;
    };
    inner.room.connect = async () => void steps.push('комната');
    inner.mic.captureMic = async () => {
      steps.push('захват');
      return { stop: () => undefined };
    };
    inner.mic.publishMic = async () => void steps.push('публикация');
    inner.finishConnect = async () => undefined;
    vi.spyOn(inner.processing, 'готовитьDeepFilterКВходу').mockImplementation(async () => void steps.push('файлы'));
    vi.spyOn(inner.processing, 'закончитьВходСDeepFilter').mockImplementation(() => void steps.push('вход закончен'));
    await connection.connect('wss://media.example', 'page.token.x', { deliberateMute: false, gateOpen: true }, { dtx: false, gatePass: true, pageGrant: null, nativeAudioToken: null, nativeAudioAfterPage: null });
    expect(steps).toEqual(['захват', 'файлы', 'комната', 'публикация', 'вход закончен']);
    await connection.disconnect('test');
  });
});
