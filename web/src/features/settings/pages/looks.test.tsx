import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyAppearance } from '../../../kit/appearance';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store';
import { rest, setupRestStub } from '../../../store/core/restStubForTests';
import { updatePrefs, useMediaPlayer } from '../../../store/media';
import { resetSettingsSync } from '../../../store/session/settingsSync';
import A11yPage from './a11y/A11yPage';
import LookPage from './look/LookPage';
import PerksPage from './perks/PerksPage';
import PlayerPage from './player/PlayerPage';

setupRestStub();
const root = document.documentElement;
beforeEach(() => {
  resetSettingsSync();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  root.removeAttribute('style');
  root.removeAttribute('data-тема');
});

const withSettings = (values: Record<string, unknown>) => useSession.getState().updateSettings(values);
const saves = () => rest.fetches.filter((call) => call.method === 'PATCH').map((call) => call.body);
const toasts = () => useApp.getState().toasts.map((toast) => toast.preview);
const switchOf = (name: string) => screen.getByRole('switch', { name: new RegExp(`^${name}`) });
const settle = async () => {
  await act(() => vi.advanceTimersByTimeAsync(400));
  for (let i = 0; i < 4; i += 1) await act(() => Promise.resolve());
};

describe('appearance page', () => {
  it.each([11, 25, 'крупно'])('a stored text size of %o shows and applies 15', (stored) => {
    withSettings({ chatFontPx: stored });
    applyAppearance(useSession.getState().user?.settings ?? {});
    render(<LookPage />);
    expect((screen.getByRole('slider') as HTMLInputElement).value).toBe('15');
    expect(root.style.getPropertyValue('--chat-font')).toBe('15px');
  });

  it('a size being dragged shows on the page and is saved on release; a refused save says the look stays', async () => {
    rest.answer = () => ({ status: 403, body: {} });
    render(<LookPage />);
    const slider = screen.getByRole('slider');
    fireEvent.change(slider, { target: { value: '20' } });
    expect(root.style.getPropertyValue('--chat-font')).toBe('20px');
    expect(saves()).toEqual([]);
    fireEvent.pointerUp(slider);
    await settle();
    expect(saves()).toEqual([{ chatFontPx: 20 }]);
    expect(toasts()).toEqual(['Не удалось сохранить — вид останется прежним до перезагрузки.']);
    expect(root.style.getPropertyValue('--chat-font')).toBe('20px');
  });

  it('a theme tile applies at once and is saved with its epoch; following the device dims the tiles', async () => {
    rest.answer = () => ({ status: 204 });
    render(<LookPage />);
    fireEvent.click(screen.getByRole('radio', { name: 'Оникс' }));
    expect(root.getAttribute('data-тема')).toBe('onyx');
    expect(screen.getByText('Оникс — Чистый чёрный — для OLED')).toBeTruthy();
    await settle();
    expect(saves()).toEqual([{ theme: 'onyx', themeEpoch: 1 }]);
    fireEvent.click(switchOf('Как тема устройства'));
    expect(screen.getByRole('radiogroup', { name: 'Темы по умолчанию' }).hasAttribute('data-dimmed')).toBe(true);
    fireEvent.click(switchOf('Как тема устройства'));
    await settle();
    expect(saves().at(-1)).toEqual({ theme: 'ash', themeEpoch: 1 });
  });
});

describe('accessibility page', () => {
  it('at 100 % saturation the picture switch is disabled but keeps its value', () => {
    withSettings({ saturation: 100, saturateUserColors: false });
    render(<A11yPage />);
    expect(switchOf('Приглушать и чужие картинки').getAttribute('aria-disabled')).toBe('true');
    expect(switchOf('Приглушать и чужие картинки').getAttribute('aria-checked')).toBe('false');
    expect(screen.getByText('Доступно, когда насыщенность ниже 100 %.')).toBeTruthy();
  });

  it('the interface scale waits for the release; a new stored value resets the slider', async () => {
    render(<A11yPage />);
    const scale = screen.getAllByRole('slider')[0] as HTMLInputElement;
    fireEvent.change(scale, { target: { value: '150' } });
    expect(root.style.getPropertyValue('zoom')).toBe('');
    act(() => withSettings({ uiScale: 75 }));
    expect(scale.value).toBe('75');
  });
});

describe('chat player page', () => {
  it('"Не приглушать" hides the call volume; the quieter choice shows the last stored level again', () => {
    updatePrefs({ duck: 'call', duckLevel: 45 });
    render(<PlayerPage />);
    fireEvent.click(screen.getByRole('radio', { name: /^Не приглушать/ }));
    expect(screen.queryByRole('slider')).toBeNull();
    fireEvent.click(screen.getByRole('radio', { name: /^Тише весь разговор/ }));
    expect((screen.getByRole('slider') as HTMLInputElement).value).toBe('45');
    expect(useMediaPlayer.getState().prefs).toMatchObject({ duck: 'call', duckLevel: 45 });
  });

  it.each([
    [137, 100],
    [-4, 0],
    [32.6, 33],
  ])('a call volume of %o is kept as %i', (given, kept) => {
    updatePrefs({ duckLevel: given });
    expect(useMediaPlayer.getState().prefs.duckLevel).toBe(kept);
  });
});

describe('cosmetics page', () => {
  it('an edit sends all five keys; with an unconfirmed save every control does nothing', async () => {
    withSettings({ perksOthers: false });
    rest.answer = () => ({ status: 0 });
    render(<PerksPage />);
    fireEvent.click(switchOf('Показывать в плашке слева снизу'));
    await settle();
    expect(saves()).toEqual([{ perksPanel: false, perksMotion: 'наведение', perksProfileFx: true, nameDecorations: true, perksOthers: false }]);
    expect(screen.getByRole('status').textContent).toBe('Сохранение не подтверждено. Новые изменения пока недоступны. Показан предпросмотр этого окна.');
    fireEvent.click(switchOf('Рамки лиц и фоны профилей'));
    fireEvent.click(screen.getByRole('radio', { name: 'Никогда' }));
    await settle();
    expect(saves()).toHaveLength(1);
    expect(switchOf('Рамки лиц и фоны профилей').getAttribute('aria-checked')).toBe('false');
  });

  it('a refused edit names the failure unless a later edit of the key superseded it', async () => {
    rest.answer = () => ({ status: 403, body: {} });
    render(<PerksPage />);
    fireEvent.click(switchOf('Эффект при открытии профиля'));
    await settle();
    expect(toasts()).toEqual(['Не удалось сохранить настройку.']);
    expect(switchOf('Эффект при открытии профиля').getAttribute('aria-checked')).toBe('true');
  });
});
