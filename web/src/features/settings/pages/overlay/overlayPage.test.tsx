import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { OVERLAY_DEFAULTS, saveOverlaySettings, useOverlaySettings } from '../../../../services/desktop/overlaySettings';
import OverlayDesktopSettings, { OVERLAY_NOT_SAVED } from './OverlayDesktopSettings';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  saveOverlaySettings(OVERLAY_DEFAULTS);
  localStorage.clear();
});

const spotNames = () => [...document.querySelectorAll('.ovp-spot')].map((spot) => spot.getAttribute('data-at'));

describe('the overlay page', () => {
  it('moves the capsule, then in list mode offers no centre spots for the channel list', () => {
    render(<OverlayDesktopSettings />);
    fireEvent.click(screen.getByRole('button', { name: 'справа сверху' }));
    expect(useOverlaySettings.getState().islandAt).toBe('tr');
    expect(screen.getByText(/Сейчас: справа сверху\./)).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: /Весь канал/ }));
    expect(spotNames()).toEqual(['tl', 'tr', 'lm', 'rm', 'bl', 'br']);
    fireEvent.click(screen.getByRole('button', { name: 'Уведомления' }));
    expect(screen.getByRole('button', { name: 'Сообщения' }).getAttribute('aria-pressed')).toBe('true');
    expect(spotNames()).toContain('bc');
  });

  it('shows the warning after every save the storage does not keep, while the overlay follows', () => {
    render(<OverlayDesktopSettings />);
    vi.spyOn(Storage.prototype, 'getItem').mockReturnValue(null);
    fireEvent.click(screen.getByRole('switch', { name: /Тихий режим/ }));
    expect(screen.getByText(OVERLAY_NOT_SAVED)).toBeTruthy();
    expect(useOverlaySettings.getState().quiet).toBe(true);
  });

  it('says the overlay is off when it is switched off', () => {
    render(<OverlayDesktopSettings />);
    act(() => void fireEvent.click(screen.getByRole('switch', { name: /Показывать оверлей поверх игры/ })));
    expect(screen.getByText('Оверлей выключен — в игре ничего не появится')).toBeTruthy();
  });

  it('counts the example cards after the message filter', () => {
    render(<OverlayDesktopSettings />);
    fireEvent.click(screen.getByRole('button', { name: 'Сообщения' }));
    expect(document.querySelectorAll('.ovp-card')).toHaveLength(2);
    fireEvent.click(screen.getByRole('radio', { name: /Только звонки/ }));
    expect(document.querySelectorAll('.ovp-card')).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: 'Звонок' }));
    expect(document.querySelectorAll('.ovp-card')).toHaveLength(1);
  });
});
