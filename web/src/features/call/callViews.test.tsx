import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useApp } from '../../store/core/useApp';
import { Toaster } from '../../kit/Toaster';
import { useVoice } from '../../store/voice';
import { CallControlsBar } from './CallControls';
import { COMPACT_LAYOUT, type ControlsWorld } from './controlsModel';
import { ScreenQualityPicker } from './ScreenQualityPicker';
import { world as baseWorld } from './controlsWorldForTests';
import { displayName } from './tiles';
import { VoiceBar } from './VoiceBar';

const initialVoice = useVoice.getState();
beforeEach(() => {
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  useVoice.setState(initialVoice, true);
});

describe('share quality picker', () => {
  const checked = (group: string) => screen.getByRole('radiogroup', { name: group }).querySelector<HTMLInputElement>('input:checked')?.closest('label')?.textContent;
  it.each([
    ['1440p60', '1440pсамое крупное', '60 к/с'],
    ['не то', '1080pобычный выбор', '30 к/с'],
    ['text', '1080pобычный выбор', '30 к/с'],
  ])('opens a stored %s on its resolution and rate', (current, resolution, rate) => {
    render(<ScreenQualityPicker current={current} picked onPick={() => undefined} />);
    expect(checked('Разрешение')).toBe(resolution);
    expect(checked('Частота кадров')).toBe(rate);
  });

  it('says the choice repeats the last one, and starts with what is chosen', () => {
    const onPick = vi.fn();
    render(<ScreenQualityPicker current="720p30" picked onPick={onPick} />);
    expect(screen.getByText(/до 2,5 Мбит\/с/).textContent).toBe('до 2,5 Мбит/с как в прошлый раз');
    fireEvent.click(screen.getByLabelText('60 кадров в секунду'));
    expect(screen.getByText(/Мбит\/с/).textContent).toBe('до 4 Мбит/с');
    fireEvent.click(screen.getByRole('button', { name: 'Показать' }));
    expect(onPick).toHaveBeenCalledWith('720p60');
  });

  it('the text preset dims the other groups', () => {
    const onPick = vi.fn();
    render(<ScreenQualityPicker current="1080p60" picked={false} запуск={false} onPick={onPick} />);
    fireEvent.click(screen.getByRole('switch'));
    expect(onPick).toHaveBeenLastCalledWith('text');
    expect(screen.getAllByRole('group', { hidden: true }).filter((element) => element.tagName === 'FIELDSET').every((element) => (element as HTMLFieldSetElement).disabled)).toBe(true);
  });
});

// No backgrounds, no screen sharing: what a direct call offers today.
const world = (extra: Partial<ControlsWorld> = {}): ControlsWorld =>
  baseWorld({ фонПоддержан: false, фонВыбран: false, экранУмеет: false, видЗвонка: 'dm', ...extra });

describe('controls bar', () => {
  it('a camera missing from the machine gives its place to deafen and answers a press with its reason', () => {
    const pressed = vi.fn();
    const { container } = render(<CallControlsBar поверхность="stage" мир={world({ camCount: 0 })} раскладка={COMPACT_LAYOUT} переопределить={{ cam: pressed }} />);
    const row = [...container.querySelectorAll('.call-pods [data-ctl]')].map((element) => element.getAttribute('data-ctl'));
    expect(row).toEqual(['mic', 'deaf', 'soundboard', 'leave']);
    fireEvent.click(screen.getByRole('button', { name: 'Другие настройки' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Камера не найдена — подключите её' }));
    expect(pressed).not.toHaveBeenCalled();
  });

  it('a dimmed button shows a toast with its reason instead of acting', () => {
    const pressed = vi.fn();
    render(<CallControlsBar поверхность="stage" мир={world({ selfDeafened: true })} переопределить={{ soundboard: pressed }} />);
    fireEvent.click(screen.getByRole('button', { name: 'Пока звук выключен, звуковую панель не включить.' }));
    expect(pressed).not.toHaveBeenCalled();
    expect(useApp.getState().toasts).toEqual(expect.arrayContaining([expect.objectContaining({ id: 'нельзя-soundboard', вид: 'служебное', authorName: 'Звонок' })]));
    // A notice of the program carries its tone icon, not a person's lettered avatar.
    render(<Toaster />);
    expect(document.querySelector('.toast.system .toast-icon')).toBeTruthy();
    expect(document.querySelector('.toast .avatar')).toBeNull();
  });
});

describe('voice bar', () => {
  const inCall = (extra: Partial<ReturnType<typeof useVoice.getState>>) =>
    act(() => useVoice.setState({ channelId: 'd1', channelName: 'Борис', kind: 'dm', connected: true, quality: 'excellent', transport: 'host/udp', ...extra }));

  it('renders nothing outside a call', () => {
    const { container } = render(<VoiceBar />);
    expect(container.innerHTML).toBe('');
  });

  it.each([
    [{ connected: false, connecting: true }, 'Подключение…', 'wait'],
    [{ reconnecting: true }, 'Переподключение…', 'poor'],
    [{ quality: 'poor' }, 'Слабое соединение', 'poor'],
    [{ transport: 'relay/udp' }, 'Голос через сервер', 'great'],
    [{}, 'Голос подключён', 'great'],
  ])('with %j the state line reads %s', (extra, line, q) => {
    inCall(extra);
    const { container } = render(<VoiceBar />);
    expect(container.querySelector('.voice-state-line')?.textContent).toBe(line);
    expect(container.querySelector('.voice-bar')?.getAttribute('data-q')).toBe(q);
  });

  it('names the engine that really runs and has no short-path plate with nothing processing the microphone', () => {
    inCall({ denoiser: 'deepfilter', шумодавСейчас: 'rnnoise', gateOn: false, micBoost: 1 });
    vi.stubGlobal('MediaStreamTrackProcessor', function () {});
    vi.stubGlobal('MediaStreamTrackGenerator', function () {});
    const { container, rerender } = render(<VoiceBar />);
    expect(screen.getByRole('button', { name: 'Шумодав включён: наш (RNNoise вместо DeepFilterNet)' }).getAttribute('aria-pressed')).toBe('true');
    expect(container.querySelector('.voice-shortpath')).not.toBeNull();
    act(() => useVoice.setState({ denoiser: 'off', шумодавСейчас: null }));
    rerender(<VoiceBar />);
    expect(container.querySelector('.voice-shortpath')).toBeNull();
    expect(screen.getByRole('button', { name: 'Шумодав выключен — обработки нет' })).toBeTruthy();
  });
});

describe('display names', () => {
  it.each([
    [['Ника', 'Вероника'], 'Ника'],
    [['\u3164\u200b ', 'Вероника'], 'Вероника'],
    [['\u2800', null, '\u115f\u17b5'], 'Без имени'],
    [[undefined, ' Ян '], ' Ян '],
  ])('%j shows %s', (names, shown) => {
    expect(displayName(...names)).toBe(shown);
  });
});
