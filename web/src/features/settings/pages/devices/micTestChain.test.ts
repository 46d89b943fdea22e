// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { provideEngineTools, type DeepFilterModelState, type MicTestChain } from '../../../../store/voice';
import { chainKind, noiseLineOf, startMicTest, type MicTestWishes } from './micTest';

const wishes = (change: Partial<MicTestWishes> = {}): MicTestWishes => ({ deviceId: 'default', outputId: 'default', denoiser: 'rnnoise', agc: true, gateOn: true, boost: 1, ...change });
const plain = (text: string | null) => text?.replaceAll('\u00a0', ' ') ?? null;

describe('which chain the test runs', () => {
  it.each<[string, Partial<MicTestWishes>, DeepFilterModelState['вид'], MicTestChain['kind'] | null]>([
    ['RNNoise chosen', { denoiser: 'rnnoise' }, 'нет', 'rnnoise'],
    ['DeepFilterNet with a ready model', { denoiser: 'deepfilter' }, 'готово', 'deepfilter'],
    ['DeepFilterNet while the model loads', { denoiser: 'deepfilter' }, 'грузится', 'rnnoise'],
    ['browser suppression with the gate', { denoiser: 'browser' }, 'нет', 'boost'],
    ['no suppression, gate off, boost up', { denoiser: 'off', gateOn: false, boost: 1.5 }, 'нет', 'boost'],
    ['nothing to process', { denoiser: 'off', gateOn: false, boost: 1 }, 'нет', null],
  ])('%s', (_name, change, model, kind) => {
    expect(chainKind(wishes(change), model)).toBe(kind);
  });

  it.each<[string, MicTestWishes['denoiser'], Pick<MicTestChain, 'kind' | 'refusal'> | null, DeepFilterModelState['вид'], string | null]>([
    ['browser suppression has no line', 'browser', { kind: 'boost', refusal: null }, 'нет', null],
    ['the chosen one runs', 'deepfilter', { kind: 'deepfilter', refusal: null }, 'готово', 'В проверке работает выбранный шумодав. Эхоподавление проверяется в звонке.'],
    ['the model still loads', 'deepfilter', { kind: 'rnnoise', refusal: null }, 'грузится', 'Модель DeepFilterNet ещё скачивается, поэтому сейчас слышно RNNoise, как и в звонке. Когда она скачается, проверка переключится сама.'],
    ['the download was dropped', 'deepfilter', { kind: 'rnnoise', refusal: null }, 'нет', 'Модель DeepFilterNet не скачана, поэтому проверка идёт через RNNoise, как и звонок.'],
    ['the model failed', 'deepfilter', { kind: 'rnnoise', refusal: null }, 'отказ', 'DeepFilterNet недоступен, поэтому проверка идёт через RNNoise, как и звонок.'],
    ['the microphone refused it', 'deepfilter', { kind: 'rnnoise', refusal: 'Переходим на RNNoise.' }, 'готово', 'DeepFilterNet не запустился на этом микрофоне, поэтому проверка идёт через RNNoise.'],
    ['nothing stood', 'rnnoise', null, 'нет', 'Шумодав недоступен — проверка использует сырой микрофон.'],
  ])('%s', (_name, denoiser, chain, model, line) => {
    expect(plain(noiseLineOf(denoiser, chain, model))).toBe(line);
  });
});

describe('the test through the chain', () => {
  const sources: unknown[] = [];
  const raw = { label: 'Микрофон USB', stop: vi.fn(), getSettings: () => ({}) };
  const processed = { kind: 'audio', id: 'processed' };
  const node = () => ({ connect: () => undefined, gain: { value: 1 } });
  class FakeContext {
    createMediaStreamSource = (stream: unknown) => (sources.push(stream), node());
    createGain = node;
    createMediaStreamDestination = () => ({ stream: {} });
    createAnalyser = () => ({ fftSize: 512, connect: () => undefined, getFloatTimeDomainData: (s: Float32Array) => s.fill(0.1), getByteTimeDomainData: (b: Uint8Array) => b.fill(131) });
    close = async () => undefined;
  }
  class FakeStream {
    constructor(readonly tracks: unknown[]) {}
  }
  const chainStop = vi.fn();
  const made = vi.fn(async (kind: MicTestChain['kind']) => ({ track: processed as unknown as MediaStreamTrack, kind, refusal: null, floorDb: () => null, stop: chainStop }));

  beforeEach(() => {
    sources.length = 0;
    vi.stubGlobal('AudioContext', FakeContext);
    vi.stubGlobal('MediaStream', FakeStream);
    Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: { getUserMedia: async () => ({ getTracks: () => [raw], getAudioTracks: () => [raw] }) } });
    HTMLMediaElement.prototype.play = vi.fn(async () => undefined);
    HTMLMediaElement.prototype.pause = vi.fn();
    const model = { состояние: () => ({ вид: 'нет' as const }), загрузить: vi.fn(async () => undefined) };
    provideEngineTools({ deepFilter: model as never, micTestChain: made, nativeDeepFilter: async () => null });
  });
  afterEach(() => {
    provideEngineTools(null);
    vi.unstubAllGlobals();
  });

  it('hears the processed track of the chain the call would build, with the boost factor, and tears it down once', async () => {
    const run = await startMicTest(wishes({ denoiser: 'deepfilter', boost: 1.4 }), () => true);
    expect(made).toHaveBeenCalledWith('rnnoise', expect.objectContaining({ track: raw, boost: 1.4 }));
    expect((sources[1] as FakeStream).tracks).toEqual([processed]);
    expect(plain(run.noiseLine)).toBe('Модель DeepFilterNet не скачана, поэтому проверка идёт через RNNoise, как и звонок.');
    run.stop();
    run.stop();
    expect(chainStop).toHaveBeenCalledTimes(1);
    expect(raw.stop).toHaveBeenCalled();
  });
});
