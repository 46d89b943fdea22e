import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useApp } from '../../../../store';
import { rest, setupRestStub } from '../../../../store/core/restStubForTests';
import NotifPage from './NotifPage';

setupRestStub();
beforeEach(() => localStorage.clear());
afterEach(cleanup);

function browserWith(permission: NotificationPermission) {
  const registration = { active: {}, pushManager: { getSubscription: vi.fn(async () => null), subscribe: vi.fn() } };
  Object.defineProperty(navigator, 'serviceWorker', { configurable: true, value: { getRegistration: vi.fn(async () => registration), register: vi.fn(), ready: Promise.resolve(registration) } });
  vi.stubGlobal('PushManager', class {});
  vi.stubGlobal('Notification', { permission, requestPermission: vi.fn(async () => permission) });
}

const switchOf = (name: string) => screen.getByRole('switch', { name: new RegExp(`^${name}`) });
const checked = (name: string) => switchOf(name).getAttribute('aria-checked');

describe('notifications page', () => {
  it('"denied" notifications end with the switch off and the toast', async () => {
    browserWith('denied');
    localStorage.setItem('quoval_os_notify', '0');
    rest.answer = (url) => (url === '/api/push/vapid' ? { status: 200, body: { enabled: true, publicKey: 'AQID' } } : { status: 200, body: {} });
    render(<NotifPage />);
    fireEvent.click(switchOf('Системные уведомления'));
    expect(checked('Системные уведомления')).toBe('true');
    for (let i = 0; i < 10; i += 1) await act(() => vi.advanceTimersByTimeAsync(100));
    expect(checked('Системные уведомления')).toBe('false');
    expect(localStorage.getItem('quoval_os_notify')).toBe('0');
    expect(useApp.getState().toasts.map((toast) => [toast.authorName, toast.preview, toast.where])).toEqual([
      ['Уведомления', 'Уведомления запрещены: браузер помнит прошлый отказ и сам больше не спросит. Разрешите их в настройках сайта.', 'настройки'],
    ]);
  });

  it('while on with a denied permission the page says the browser blocks them', () => {
    browserWith('denied');
    render(<NotifPage />);
    expect(screen.getByText('Уведомления заблокированы в браузере — разрешите их в настройках сайта.')).toBeTruthy();
  });

  it('with sound effects off the three sound switches are disabled but keep their stored values', () => {
    localStorage.setItem('quoval_sfx', '0');
    localStorage.setItem('quoval_sfx_msg_open', '1');
    render(<NotifPage />);
    for (const name of ['Звук нового сообщения', 'Звук в открытом канале', 'Звонок при входящем']) {
      expect(switchOf(name).getAttribute('aria-disabled')).toBe('true');
      expect(checked(name)).toBe('true');
    }
    fireEvent.click(switchOf('Звуковые эффекты'));
    expect(localStorage.getItem('quoval_sfx')).toBe('1');
    expect(switchOf('Звук в открытом канале').hasAttribute('aria-disabled')).toBe(false);
  });

  it('the tab badge switch stores its key', () => {
    render(<NotifPage />);
    fireEvent.click(switchOf('Непрочитанное на вкладке браузера'));
    expect(localStorage.getItem('quoval_tab_badge')).toBe('0');
    expect(checked('Непрочитанное на вкладке браузера')).toBe('false');
  });
});
