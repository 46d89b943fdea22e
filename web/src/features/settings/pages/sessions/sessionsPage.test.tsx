import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmHost } from '../../../../kit/confirm';
import { json, route, sentTo, setUpService, toastTexts } from '../account/accountServiceForTests';
import SessionsPage from './SessionsPage';
import { relativeTime } from './sessionTexts';

const row = (n: number, extra: object = {}) => ({
  id: n.toString(16).padStart(32, '0'),
  client: 'web',
  agent: 'Firefox on Linux',
  ip: '10.0.0.1',
  current: false,
  createdAt: new Date(Date.now() - 3 * 86_400_000).toISOString(),
  lastSeenAt: new Date(Date.now() - 5 * 60_000).toISOString(),
  ...extra,
});

beforeEach(setUpService);
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the sessions page', () => {
  it('shows an answer with two current rows as an invalid answer, never as a list', async () => {
    route('GET /api/account/sessions', () => json({ sessions: [row(1, { current: true }), row(2, { current: true })] }));
    render(<SessionsPage />);
    expect(await screen.findByText('Не удалось подтвердить ответ сервера. Обновите список и попробуйте снова.')).toBeTruthy();
    expect(screen.getByText('Список устройств не получен. Повторите загрузку.')).toBeTruthy();
    expect(screen.queryByText('Другие устройства')).toBeNull();
  });

  it('shows agents holding markup as text', async () => {
    route('GET /api/account/sessions', () => json({ sessions: [row(1, { current: true }), row(2, { agent: '<img src=x onerror=alert(1)>' })] }));
    const { container } = render(<SessionsPage />);
    expect(await screen.findByText('<img src=x onerror=alert(1)>')).toBeTruthy();
    expect(container.querySelector('img')).toBeNull();
    expect(screen.getByRole('button', { name: 'Выйти на устройстве: <img src=x onerror=alert(1)>, браузер, последняя активность 5 мин назад' })).toBeTruthy();
  });

  it('revoking the others when none were open says nothing was closed', async () => {
    route('GET /api/account/sessions', () => json({ sessions: [row(1, { current: true })], ещё: true }));
    route('POST /api/account/sessions/revoke-others', () => json({ ok: true, revoked: 0 }));
    render(
      <>
        <SessionsPage />
        <ConfirmHost />
      </>,
    );
    expect(await screen.findByText('Закроет все другие входы — останется только это устройство.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Выйти на остальных' }));
    fireEvent.click(screen.getAllByRole('button', { name: 'Выйти на остальных' }).at(-1)!);
    await vi.waitFor(() => expect(toastTexts()).toContain('Других входов не было — закрывать было нечего.'));
    await vi.waitFor(() => expect(sentTo('GET /api/account/sessions')).toHaveLength(2));
  });

  it('after a failed sign-out both sign-out buttons wait for a reload', async () => {
    route('GET /api/account/sessions', () => json({ sessions: [row(1, { current: true }), row(2), row(3)] }));
    route(`DELETE /api/account/sessions/${row(2).id}`, () => json({ error: 'rate-limited' }, 429));
    render(<SessionsPage />);
    expect(await screen.findByText('Закроет 2 других входа — останется только это устройство.')).toBeTruthy();
    fireEvent.click(screen.getAllByTitle('Выйти на этом устройстве')[0]);
    expect(await screen.findByText('Обновите список, прежде чем повторять выход.')).toBeTruthy();
    const buttons = () => [...screen.getAllByTitle('Выйти на этом устройстве'), screen.getByRole('button', { name: 'Выйти на остальных' })] as HTMLButtonElement[];
    expect(buttons().every((button) => button.disabled)).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await vi.waitFor(() => expect(buttons().every((button) => !button.disabled)).toBe(true));
  });

  it('a signed-out row leaves the toast and hands its focus to the next sign-out button', async () => {
    route('GET /api/account/sessions', () => json({ sessions: [row(1, { current: true }), row(2), row(3)] }));
    route(`DELETE /api/account/sessions/${row(2).id}`, () => json({ ok: true }));
    render(<SessionsPage />);
    const [first] = await screen.findAllByTitle('Выйти на этом устройстве');
    first.focus();
    fireEvent.click(first);
    await vi.waitFor(() => expect(toastTexts()).toContain('Выход выполнен на этом устройстве.'));
    await vi.waitFor(() => expect(document.activeElement).toBe(screen.getByTitle('Выйти на этом устройстве')));
  });

  it.each([
    [30_000, 'только что'],
    [59 * 60_000, '59 мин назад'],
    [23 * 3_600_000, '23 ч назад'],
    [29 * 86_400_000, '29 дн назад'],
  ])('a time %i ms ago reads "%s"', (ago, text) => {
    const now = Date.parse('2026-12-17T12:00:00Z');
    expect(relativeTime(new Date(now - ago).toISOString(), now)).toBe(text);
    expect(relativeTime('когда-то', now)).toBe('неизвестно когда');
  });
});
