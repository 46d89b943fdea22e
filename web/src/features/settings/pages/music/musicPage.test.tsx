import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../../services/bridge/fakeShellForTests';
import { createMusicPreviewController, shellPreviewHost } from './musicPreviewController';
import { MusicPreview } from './MusicPreview';

let shell: FakeShell | null = null;
const signedIn = { signedIn: () => true, settled: () => true, capture: () => () => true };
const controllerFor = () => createMusicPreviewController(shellPreviewHost, signedIn);

beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ left: 0, top: 0, right: 200, bottom: 40, width: 200, height: 40, x: 0, y: 0, toJSON: () => ({}) });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  shell?.remove();
  shell = null;
  vi.useRealTimers();
});

async function show(privacyHidden = false) {
  const view = render(<MusicPreview privacyHidden={privacyHidden} controllerFor={controllerFor} />);
  await act(async () => undefined);
  return view;
}

describe('the music preview', () => {
  it('in a browser says where it works and offers no connect button', async () => {
    await show();
    expect(screen.getByText('Подключение музыкального плеера доступно в приложении QUORIN для Windows.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Подключить плеер' })).toBeNull();
  });

  it('in a shell without the status command asks for an update', async () => {
    shell = installFakeShell();
    await show();
    expect(screen.getByText('Обновите QUORIN, чтобы подключить музыкальный плеер.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Повторить проверку' })).toBeTruthy();
  });

  it('in a shell that offers it connects, plays and waits for the player’s answer', async () => {
    vi.useFakeTimers();
    shell = installFakeShell({
      replies: {
        music_native_status: { value: { windows: true, rollout_enabled: false, control_version: 1 } },
        music_preview_begin: { value: { generation: 3 } },
        music_preview_sources: { value: [{ key: 'p1', label: 'Медиаплеер на столе' }] },
        music_preview_start: { value: null },
        music_native_stop: { value: null },
      },
    });
    shell.reply('music_preview_control', () => new Promise(() => undefined));
    await show();
    fireEvent.click(screen.getByRole('button', { name: 'Подключить плеер' }));
    await act(async () => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('Выберите свой плеер')).toBeTruthy();
    fireEvent.change(screen.getByRole('combobox', { name: 'Медиаплеер' }), { target: { value: 'p1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Подключить плеер' }));
    await act(async () => vi.advanceTimersByTimeAsync(0));
    act(() => shell!.fire('music-preview', { generation: 3, sourceKey: 'p1', state: 'paused', revision: 1, track: { title: '<i>Трек</i>', artist: 'Кто-то', durationMs: 125_000, positionMs: 61_000, rate: 1 }, controls: { play: true, pause: true, previous: false, next: true, seek: false } }));
    expect(screen.getByText('<i>Трек</i>')).toBeTruthy();
    expect(screen.getByText('На паузе')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Предыдущий трек' })).toBeNull();
    expect(screen.getByRole('progressbar', { name: 'Позиция в треке' }).getAttribute('aria-valuetext')).toBe('1:01 из 2:05');
    fireEvent.click(screen.getByRole('button', { name: 'Воспроизвести' }));
    await act(async () => vi.advanceTimersByTimeAsync(2500));
    expect(screen.getByText('Ожидаем ответ плеера…')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Отключить плеер от QUORIN' }));
    expect(screen.getByText('Плеер не подключён')).toBeTruthy();
  });

  it('hidden by privacy says the preview stopped', async () => {
    shell = installFakeShell({ replies: { music_native_status: { value: { windows: true, rollout_enabled: false, control_version: 1 } } } });
    await show(true);
    expect(screen.getByText('Предпросмотр остановлен: активность скрыта настройками приватности.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Подключить плеер' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
