// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { provideEchoProbe, provideEngineTools, useVoice, type DeepFilterModelState } from '../../../../store/voice';
import { AdvancedBlock } from './AdvancedBlock';

// A model loader the test steers: its state, the cache and what was asked of it.
function fakeModel(cached: boolean) {
  let state: DeepFilterModelState = { вид: 'нет' };
  const listeners = new Set<(s: DeepFilterModelState) => void>();
  const publish = (next: DeepFilterModelState) => {
    state = next;
    listeners.forEach((listener) => listener(next));
  };
  const model = {
    состояние: () => state,
    subscribe: (listener: (s: DeepFilterModelState) => void) => (listeners.add(listener), () => void listeners.delete(listener)),
    загрузить: vi.fn(async () => publish({ вид: 'грузится', доля: 0.1 })),
    отменить: vi.fn(() => (publish({ вид: 'нет' }), true)),
    повторить: vi.fn(async () => undefined),
    isCached: vi.fn(async () => cached),
    cachedKnown: () => null,
    inBuild: () => true,
  };
  return { model, publish };
}
const measure = vi.fn(async () => 'clean' as const);

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
  useVoice.setState({ connected: false, connecting: false, denoiser: 'browser', ecPin: 'auto', micPath: 'page', echoVerdict: null, echoMeasuring: false, шумодавСейчас: null, dfОтказМикрофона: null });
});
let releaseProbe = () => undefined as void;
afterEach(() => {
  releaseProbe();
  cleanup();
  provideEngineTools(null);
  vi.unstubAllGlobals();
});

const settle = () => act(async () => undefined);
const show = async (cached = false, nativeDeepFilter: boolean | null = null) => {
  const fake = fakeModel(cached);
  provideEngineTools({ deepFilter: fake.model, micTestChain: async () => null, nativeDeepFilter: async () => nativeDeepFilter });
  releaseProbe = provideEchoProbe({ measure, verdict: () => (measure.mock.calls.length > 0 ? 'clean' : null), wanted: () => false, automatic: () => false });
  render(<AdvancedBlock id="audio" namesKnown />);
  await settle();
  return fake;
};
const plain = (text: string | null | undefined) => text?.replaceAll('\u00a0', ' ') ?? '';
const lineText = () => plain(document.querySelector('.df-line .set-hint')?.textContent);

describe('noise suppression with DeepFilterNet', () => {
  it('choosing it first stores the engine and the choice and starts the download; cancelling leaves RNNoise working', async () => {
    const { model } = await show();
    fireEvent.click(screen.getByRole('radio', { name: /^DeepFilterNet/ }));
    await settle();
    expect(['quoval_denoise_engine', 'quoval_denoise_df_chosen', 'quoval_audio_rnnoise'].map((key) => localStorage.getItem(key))).toEqual(['deepfilter', '1', '1']);
    expect(model.загрузить).toHaveBeenCalledTimes(1);
    expect(lineText()).toBe('Скачиваем модель: 10 %.');
    screen.getByRole('progressbar', { name: 'Скачивание модели DeepFilterNet' });
    fireEvent.click(screen.getByRole('button', { name: 'Отменить' }));
    await settle();
    expect(model.отменить).toHaveBeenCalled();
    expect(useVoice.getState().denoiser).toBe('deepfilter');
    expect(lineText()).toMatch(/а до тех пор работает RNNoise\.$/);
    fireEvent.click(screen.getByRole('button', { name: 'Скачать сейчас' }));
    expect(model.повторить).toHaveBeenCalled();
  });

  it('a ready model the live microphone refused offers a retry on that microphone without fetching the model again', async () => {
    const retryOnMic = vi.fn();
    const action = useVoice.getState().повторитьDeepFilterНаМикрофоне;
    onTestFinished(() => useVoice.setState({ повторитьDeepFilterНаМикрофоне: action }));
    useVoice.setState({ denoiser: 'deepfilter', connected: true, шумодавСейчас: 'rnnoise', dfОтказМикрофона: 'устройство занято', повторитьDeepFilterНаМикрофоне: retryOnMic });
    const { model, publish } = await show(true);
    act(() => publish({ вид: 'готово' }));
    expect(lineText()).toBe('DeepFilterNet не запустился на этом микрофоне: устройство занято. Пока работает RNNoise.');
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    expect(retryOnMic).toHaveBeenCalledTimes(1);
    expect(model.повторить).not.toHaveBeenCalled();
    act(() => useVoice.setState({ dfОтказМикрофона: null, шумодавСейчас: 'deepfilter' }));
    expect(lineText()).toBe('Модель готова и работает.');
  });

  it('a cached model that is not loaded says it loads from the device', async () => {
    useVoice.setState({ denoiser: 'deepfilter' });
    const { publish } = await show(true);
    expect(lineText()).toBe('Модель готова и включится при входе в звонок.');
    act(() => publish({ вид: 'грузится', доля: 0.4 }));
    expect(lineText()).toBe('Модель загружается с устройства.');
    expect(screen.queryByRole('progressbar')).toBeNull();
  });

  it('the line is spoken once through a polite region that clears itself', async () => {
    vi.useFakeTimers();
    try {
      useVoice.setState({ denoiser: 'deepfilter' });
      await show(true);
      const region = document.querySelector('.df-line [role="status"]')!;
      expect(plain(region.textContent)).toBe('Модель готова и включится при входе в звонок.');
      await act(() => vi.advanceTimersByTimeAsync(1500));
      expect(region.textContent).toBe('');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('the headphone check', () => {
  it('measures on demand and shows the verdict; in a call it is refused', async () => {
    await show();
    fireEvent.click(screen.getByRole('button', { name: 'Проверить' }));
    await settle();
    expect(measure).toHaveBeenCalledTimes(1);
    screen.getByText('Последняя проверка: наушники.');
    act(() => useVoice.setState({ connected: true }));
    expect((screen.getByRole('button', { name: 'Проверить' }) as HTMLButtonElement).disabled).toBe(true);
    screen.getByText('Во время звонка проверка недоступна — ей нужен микрофон.');
  });
});

describe('the delay panel when the program carries the call', () => {
  const SHELL = 'Звук идёт через приложение: эхо, шум и громкость выравнивает оно само, настройки браузера в этом звонке не действуют.';
  const NO_DEEPFILTER = ' Шумодав в этой сборке приложения — RNNoise: DeepFilterNet появится после обновления.';
  it.each([
    ['DeepFilterNet chosen, the program lacks it', 'deepfilter' as const, false, SHELL + NO_DEEPFILTER],
    ['DeepFilterNet chosen, the program has it', 'deepfilter' as const, true, SHELL],
    ['RNNoise chosen', 'rnnoise' as const, false, SHELL],
  ])('%s', async (_name, denoiser, nativeDeepFilter, text) => {
    useVoice.setState({ connected: true, micPath: 'native', denoiser });
    await show(true, nativeDeepFilter);
    const panel = document.querySelector('.set-latency')!;
    expect(panel.textContent).toBe(text);
    expect(panel.querySelector('.set-latency-total')).toBeNull();
  });
});
