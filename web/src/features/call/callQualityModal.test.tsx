// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useApp } from '../../store/core/useApp';
import { provideCameraEngine, useVoice, type CameraEngine, type CameraRoomFace } from '../../store/voice';
import { setCurrentRoom } from '../../store/voice/currentRoom';
import type { VoiceRoom } from '../../store/voice/roomSeam';
import { CallQualityModal } from './CallQualityModal';

const initial = useVoice.getState();
const initialApp = useApp.getState();
const anchor = { left: 100, top: 500, width: 40, height: 28 };

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  useVoice.setState({ connected: true, connecting: false, reconnecting: false, quality: 'excellent', rtt: 42, transport: 'relay/udp', rttTrace: [40, 44], bufferMs: 60, bufferNeedMs: 40, pathDetail: 'Регион: msk', joinMs: 4200, joinPhases: [{ name: 'грант', ms: 4200 }] });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  useVoice.setState(initial, true);
  useApp.setState(initialApp, true);
});

const popup = () => screen.getByRole('dialog', { name: 'Качество звонка' });

describe('the call quality popup', () => {
  it('says the verdict, notes the relay and switches its tabs by keys, keeping the focus on the selected one', () => {
    render(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
    expect(popup().textContent).toContain('Связь отличная');
    expect(popup().textContent).toContain('звук идёт через промежуточный сервер');
    expect(popup().textContent).toContain('Последний пинг42 мс');
    const first = screen.getByRole('tab', { name: 'Подключение' });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: 'End' });
    expect(screen.getByRole('tab', { name: 'Подробности' }).getAttribute('aria-selected')).toBe('true');
    const details = screen.getByRole('tabpanel', { name: 'Подробности' }).textContent;
    expect(details).toContain('Маршрутчерез сервер');
    expect(details).toContain('Буфер приёма60 мс · оценка сети 40 мс');
    expect(details).toContain('Регионmsk');
    expect(details).toContain('Заход в канал4,2 с: грант 4,2 с');
    fireEvent.keyDown(screen.getByRole('tab', { name: 'Подробности' }), { key: 'ArrowRight' });
    expect(screen.getByRole('tab', { name: 'Подключение' }).getAttribute('aria-selected')).toBe('true');
  });

  it('shows the camera send note in the details, read again while the popup is open and no more once closed', async () => {
    vi.useFakeTimers();
    const room = {} as VoiceRoom;
    let reads = 0;
    const face = { cameraSendNote: async () => `1280×720 · ${(reads += 1) === 1 ? 30 : 24} к/с` } as unknown as CameraRoomFace;
    const undo = provideCameraEngine({
      of: (asked: VoiceRoom) => (asked === room ? face : null),
      watchSendStats: (read: () => Promise<string | null>, callback: (note: string | null) => void) => {
        let timer: ReturnType<typeof setTimeout> | undefined;
        const tick = async () => {
          callback(await read());
          timer = setTimeout(() => void tick(), 2000);
        };
        void tick();
        return () => clearTimeout(timer);
      },
    } as unknown as CameraEngine);
    setCurrentRoom(room);
    try {
      const { unmount } = render(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
      fireEvent.keyDown(screen.getByRole('tab', { name: 'Подключение' }), { key: 'End' });
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(screen.getByRole('tabpanel', { name: 'Подробности' }).textContent).toContain('Отправка камеры1280×720 · 30 к/с');
      await act(() => vi.advanceTimersByTimeAsync(2000));
      expect(screen.getByRole('tabpanel', { name: 'Подробности' }).textContent).toContain('Отправка камеры1280×720 · 24 к/с');
      unmount();
      await vi.advanceTimersByTimeAsync(10_000);
      expect(reads).toBe(2);
    } finally {
      setCurrentRoom(null);
      undo();
      vi.useRealTimers();
    }
  });

  it('says when the trace is still empty', () => {
    useVoice.setState({ rttTrace: [] });
    render(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
    expect(screen.getByText('След задержки наберётся за минуту')).toBeTruthy();
  });

  it('says whose side holds a shared screen back, naming the sharer as the call lists them', () => {
    const vera = { identity: 'vera', speaking: false, muted: false, sharingScreen: true, camOn: false, volume: 1, volumeBlocked: null, isLocal: false, sharePinch: 'cpu/sw' };
    useVoice.setState({ channelId: 'voice1', participants: [vera], видеоПриём: { вид: 'сеть', слова: 'Вера: картинка замирает (40 % времени): до вас не доезжает 3,0 % пакетов — это сеть.' } });
    useApp.setState({ voiceStates: { voice1: [{ id: 'vera', name: 'Вера', avatar: null }] } } as never);
    render(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
    const line = popup().querySelector('[data-video]');
    expect(line?.getAttribute('data-video')).toBe('сеть');
    expect(line?.textContent).toBe('Вера: не хватает мощности процессора, а видеокарта показ не кодирует. И у вас при этом картинка замирает (40 % времени): до вас не доезжает 3,0 % пакетов — это сеть.');
  });

  it('says a copy failed where there is no clipboard, and puts the button back after 1600 ms', () => {
    vi.useFakeTimers();
    vi.stubGlobal('navigator', { ...navigator, clipboard: undefined });
    render(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
    fireEvent.click(screen.getByText('Скопировать для поддержки'));
    expect(screen.getByText('Не скопировалось')).toBeTruthy();
    expect(screen.getByRole('status').textContent).toBe('Скопировать не удалось');
    act(() => vi.advanceTimersByTime(1600));
    expect(screen.getByText('Скопировать для поддержки')).toBeTruthy();
    vi.useRealTimers();
  });

  it.each([
    ['refuses', () => Promise.reject(new DOMException('no', 'NotAllowedError'))],
    ['throws at once', () => {
      throw new DOMException('no', 'SecurityError');
    }],
  ])('says a copy failed when the clipboard %s', async (_, writeText) => {
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    render(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
    await act(async () => fireEvent.click(screen.getByText('Скопировать для поддержки')));
    expect(screen.getByText('Не скопировалось')).toBeTruthy();
  });

  it('copies the readings for support', async () => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    render(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
    await act(async () => fireEvent.click(screen.getByText('Скопировать для поддержки')));
    expect(writeText.mock.calls[0]).toEqual([expect.stringMatching(/^QUORIN · качество связи\nПриговор: Связь отличная\n/)]);
    expect(screen.getByText('Скопировано')).toBeTruthy();
  });

  it('offers a buffer reset only while the steady call\'s buffer is swollen', () => {
    const resetBuffer = vi.fn(async () => undefined);
    useVoice.setState({ bufferSwollen: true, transport: 'srflx/tcp', resetBuffer } as never);
    const { rerender } = render(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
    expect(popup().textContent).toContain('Обновление приёма ненадолго прервёт звук. Выходить из звонка не нужно. Маршрут подключения не изменится.');
    fireEvent.click(screen.getByText('Сбросить буфер'));
    expect(resetBuffer).toHaveBeenCalledOnce();
    act(() => useVoice.setState({ bufferResetBusy: true }));
    expect(screen.getByText('Обновляем приём звука…')).toBeTruthy();
    expect((screen.getByText('Сбросить буфер') as HTMLButtonElement).disabled).toBe(true);
    act(() => useVoice.setState({ reconnecting: true }));
    rerender(<CallQualityModal anchor={anchor} onClose={() => undefined} />);
    expect(screen.queryByText('Сбросить буфер')).toBeNull();
  });

  it('closes on Escape with the focus back on its button, and on a press outside', () => {
    const button = document.body.appendChild(document.createElement('button'));
    button.focus();
    const onClose = vi.fn();
    render(<CallQualityModal anchor={anchor} onClose={onClose} />);
    fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(document.activeElement).toBe(button);
    fireEvent.pointerDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(2);
    button.remove();
  });
});
