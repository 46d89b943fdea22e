// The own popover on screen: the person drawn as text with links in the bio, the looks their level
// carries, the flyouts beside it or in its place, Escape and a press outside, the copy button, and
// an opening that no longer belongs to the signed-in account.
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SessionUser } from '../../../services/session/meRecord';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store';
import { NowPlayingCard } from '../nowPlaying/NowPlayingCard';
import { MiniProfile } from './MiniProfile';

endEachTestSignedOut();
const ID = 'u1';
const anchor = { left: 72, bottom: 700, width: 240 };
const open = { isCurrent: () => true };

function me(extra: Partial<SessionUser> = {}, settings: Record<string, unknown> = {}): SessionUser {
  signInForTests();
  const user = { ...useSession.getState().user!, username: 'anya', ...extra, settings: { pronouns: 'она', ...settings } } as SessionUser;
  useSession.setState({ user });
  return user;
}

const toasts = () => useApp.getState().toasts.map((toast) => [toast.where, toast.preview]);
const popover = () => screen.getByRole('dialog', { name: 'Мой профиль' });

beforeEach(() => {
  useApp.setState({ toasts: [], wsUp: true, activity: {} } as never);
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1280 });
});
afterEach(() => vi.useRealTimers());

describe('own popover', () => {
  it('draws the person as text, the handle with pronouns, and the links of the bio', () => {
    const user = me({ name: '<img src=x onerror=alert(1)>' }, { bio: 'Стримы тут: https://example.org/live <b>жирно</b>' });
    render(<MiniProfile user={user} anchor={anchor} onClose={() => {}} opening={open} />);
    expect(screen.getByRole('button', { name: '<img src=x onerror=alert(1)>' })).toBeTruthy();
    expect(screen.getByText('anya • она')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'https://example.org/live' }).getAttribute('href')).toBe('https://example.org/live');
    expect(screen.getByText(/<b>жирно<\/b>/)).toBeTruthy();
    expect(document.querySelector('img[src="x"], b')).toBeNull();
  });

  it('shows the running games as compact cards whose settings link closes the popover', () => {
    const user = me();
    useApp.setState({ activity: { [ID]: { games: [{ appId: '570', name: 'Dota 2', since: 0 }] } } } as never);
    const onClose = vi.fn();
    render(<MiniProfile user={user} anchor={anchor} onClose={onClose} opening={open} />);
    const card = screen.getByRole('region', { name: 'Играет в Dota 2' });
    fireEvent.click(within(card).getByRole('button', { name: 'Ещё' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Игровая активность' }));
    expect(onClose).toHaveBeenCalled();
    expect(useApp.getState().settingsSection).toBe('games');
  });

  it.each([
    ['a live subscription', true, null],
    ['a subscription ended four days ago', false, new Date(Date.now() - 96 * 3_600_000).toISOString()],
  ])('with %s the background, the frame, the nick style and the motion are drawn: %s', (_, drawn, levelUntil) => {
    const user = me({ level: 'подписка', levelUntil, nameStyle: 'моно:градиент:#ff0000,#0000ff' }, { profileBg: 'сакура', profileFrame: 'сакура', avatarMotion: 'pulse' });
    render(<MiniProfile user={user} anchor={anchor} onClose={() => {}} opening={open} />);
    const card = popover().querySelector('.mp-card')!;
    expect(card.hasAttribute('data-фон-профиля')).toBe(drawn);
    expect(card.querySelector('[data-profile-frame]') !== null).toBe(drawn);
    expect(card.querySelector('.pc-name')!.hasAttribute('data-name-style')).toBe(drawn);
    expect(card.querySelector('[data-avatar-motion="pulse"]') !== null).toBe(drawn);
  });

  it.each([
    ['a wide window', true, 1280],
    ['a window too narrow to hold it beside', false, 600],
  ])('in %s the presence menu opens beside the popover: %s; Escape closes it first, then the popover', (_, beside, width) => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
    const user = me();
    const onClose = vi.fn();
    render(<MiniProfile user={user} anchor={anchor} onClose={onClose} opening={open} />);
    fireEvent.click(screen.getByRole('button', { name: 'Статус: В сети' }));
    const menu = screen.getByRole('region', { name: 'Статус' });
    expect(within(menu).getByRole('button', { name: /^Не беспокоить/ })).toBeTruthy();
    expect(menu.closest('.mp-flyout') !== null).toBe(beside);
    expect(screen.queryByRole('button', { name: 'Редактировать профиль' }) !== null).toBe(beside);
    expect(screen.queryByRole('button', { name: 'Назад' }) === null).toBe(beside);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('region', { name: 'Статус' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Редактировать профиль' })).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('the back button of a flyout in its place returns to the card; the invisible presence is named so', () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 600 });
    const user = me({}, { invisible: true });
    render(<MiniProfile user={user} anchor={anchor} onClose={() => {}} opening={open} />);
    fireEvent.click(screen.getByRole('button', { name: 'Статус: Невидимый' }));
    fireEvent.click(screen.getByRole('button', { name: 'Назад' }));
    expect(screen.getByRole('button', { name: 'Сменить учётную запись' })).toBeTruthy();
  });

  it('a press outside closes it; a press inside does not', () => {
    const user = me();
    const onClose = vi.fn();
    render(<MiniProfile user={user} anchor={anchor} onClose={onClose} opening={open} />);
    fireEvent.pointerDown(screen.getByText('anya • она'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('the avatar opens the full card and "Редактировать профиль" the editor, each closing the popover', () => {
    const user = me();
    const onClose = vi.fn();
    render(<MiniProfile user={user} anchor={anchor} onClose={onClose} opening={open} />);
    fireEvent.click(screen.getByRole('button', { name: 'Открыть полный профиль' }));
    expect(useApp.getState().profile).toMatchObject({ steamId64: ID, name: 'Аня' });
    expect(useApp.getState().profileAnchor).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Редактировать профиль' }));
    expect(useApp.getState().profileEditorOpen).toBe(true);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['the handle', { username: 'anya' }, 'ok', ['anya'], [['Имя пользователя скопировано', 'anya']]],
    ['the Steam id without a handle', { username: null }, 'ok', [ID], [['Steam ID скопирован', ID]]],
    ['nothing for an id it cannot vouch for', { username: null, steamId64: '7'.repeat(65) }, 'ok', [], [['Копирование недоступно', 'Данные профиля не подтверждены. Откройте карточку заново.']]],
    ['nothing when the clipboard refuses', { username: 'anya' }, 'refused', [], [['Буфер обмена закрыт', 'Имя пользователя: anya']]],
  ])('copy takes %s', async (_, extra, clipboard, written, told) => {
    vi.useFakeTimers();
    const writes: string[] = [];
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: async (text: string) => (clipboard === 'ok' ? void writes.push(text) : Promise.reject(new Error('closed'))) },
    });
    const user = me(extra);
    render(<MiniProfile user={user} anchor={anchor} onClose={() => {}} opening={open} />);
    await act(async () => fireEvent.click(document.querySelector('.mp-copy')!));
    expect(writes).toEqual(written);
    expect(toasts()).toEqual(told);
    expect(document.querySelector('.mp-copy')!.hasAttribute('data-copied')).toBe(written.length > 0);
    act(() => void vi.advanceTimersByTime(1400));
    expect(document.querySelector('.mp-copy')!.hasAttribute('data-copied')).toBe(false);
  });

  it.each([
    ['an opening that ended', () => false, ID],
    ['another account signed in', () => true, 'u2'],
  ])('%s draws nothing and closes', (_, current, shown) => {
    const user = { ...me(), steamId64: shown };
    const onClose = vi.fn();
    render(<MiniProfile user={user} anchor={anchor} onClose={onClose} opening={{ isCurrent: current }} />);
    expect(screen.queryByRole('dialog', { name: 'Мой профиль' })).toBeNull();
    expect(onClose).toHaveBeenCalled();
  });
});

describe('now playing card', () => {
  it.each([
    ['a store game, compact, with settings', '570', 'сжатый', true, 'Играет в', ['Игровая активность', 'Открыть в магазине Steam'], false],
    ['a store game, full, with settings', '570', 'полный', true, 'Играет в', ['Игровая активность'], true],
    ['a store game, full, without settings', '570', 'полный', false, 'Играет в', null, true],
    ['a local game, compact, without settings', 'local:a1b2c3d4e5f6', 'сжатый', false, 'Запущено на компьютере', null, false],
    ['a local game, full, with settings', 'local:a1b2c3d4e5f6', 'полный', true, 'Запущено на компьютере', ['Игровая активность'], false],
  ] as const)('%s', (_, appId, вид, settings, heading, menu, storeButton) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    render(<NowPlayingCard game={{ appId, name: 'Игра', since: Date.now() - 65_000 }} вид={вид} кНастройке={settings ? () => {} : undefined} />);
    expect(screen.getByRole('heading', { name: heading })).toBeTruthy();
    const more = screen.queryByRole('button', { name: 'Ещё' });
    expect(more !== null).toBe(menu !== null);
    if (more) {
      fireEvent.click(more);
      expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(menu);
    }
    const button = screen.queryByRole('button', { name: 'Открыть в Steam' });
    expect(button !== null).toBe(storeButton);
    if (button) {
      fireEvent.click(button);
      expect(open).toHaveBeenCalledWith('https://store.steampowered.com/app/570', '_blank', 'noopener,noreferrer');
    }
  });
});
