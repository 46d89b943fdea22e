import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerGatewayRetry, resetGatewayStatus, setGatewayStatus } from '../services/gateway/gatewayStatus';
import { setApp } from '../store/core/useApp';
import { ConnectionIsland } from './ConnectionIsland';
import { connectionDetails, goneFor } from './connectionDetails';

const status = (changes = {}) => ({ подключаемся: false, следующая: null, причина: null, ...changes });

describe('connection details', () => {
  it.each([
    ['device offline', status({ причина: 'офлайн' }), true, 'Нет интернета', 'Подключимся, как только сеть вернётся', 'Устройство не в сети.'],
    ['browser offline', status(), false, 'Нет интернета', 'Подключимся, как только сеть вернётся', 'Устройство не в сети.'],
    ['server restarting', status({ причина: 'перезапуск' }), true, 'Сервер обновляется', 'Повторяем автоматически', 'Выходит обновление сервера.'],
    ['server asks to wait', status({ причина: 'сервер-просит', следующая: 9100 }), true, 'Сервер занят', 'Новая попытка через 10 с', 'Сервер разгружается'],
    ['connecting now', status({ подключаемся: true }), true, 'Нет связи с сервером', 'Подключаемся прямо сейчас…', 'Проверьте интернет.'],
  ] as const)('%s', (_, gateway, online, title, next, advice) => {
    const view = connectionDetails(gateway, online, 0, 0);
    expect([view.title, view.next]).toEqual([title, next]);
    expect(view.advice.startsWith(advice) && view.advice.endsWith(' Закрывать приложение не нужно.')).toBe(true);
  });

  it.each([
    [0, '0 с'],
    [59_999, '59 с'],
    [65_000, '1 мин 05 с'],
    [754_000, '12 мин 34 с'],
  ])('%i ms without the link reads %s', (ms, text) => {
    expect(goneFor(ms)).toBe(text);
  });

  it('the retry reads "Подключаемся" while connecting', () => {
    expect(connectionDetails(status({ подключаемся: true }), true, null, 0).retryLabel).toBe('Подключаемся');
    expect(connectionDetails(status(), true, null, 0).retryLabel).toBe('Повторить сейчас');
  });
});

describe('the lost link\'s pill', () => {
  beforeEach(() => {
    vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
    vi.useFakeTimers();
    setApp({ everConnected: true, wsUp: true });
  });
  afterEach(() => {
    cleanup();
    resetGatewayStatus();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('opens the details, which count the time without the link each second, retry, and close with Escape', () => {
    const retry = vi.fn(() => true);
    const unregister = registerGatewayRetry(retry);
    render(<ConnectionIsland />);
    act(() => setApp({ wsUp: false }));
    act(() => void vi.advanceTimersByTime(2000));
    act(() => void vi.advanceTimersByTime(10_000));
    act(() => setGatewayStatus(status({ следующая: Date.now() + 7200 })));
    fireEvent.click(screen.getByRole('button', { name: 'Нет связи: подробнее' }));
    const details = screen.getByRole('dialog', { name: 'Нет связи с сервером' });
    expect(within(details).getByText('Новая попытка через 8 с')).toBeTruthy();
    const gone = within(details).getByText('Без связи').nextElementSibling;
    const before = gone?.textContent;
    act(() => void vi.advanceTimersByTime(1000));
    expect([before, gone?.textContent]).toEqual(['12 с', '13 с']);
    fireEvent.click(within(details).getByRole('button', { name: 'Повторить сейчас' }));
    expect(retry).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    unregister();
  });

  it('has no details while only connecting, and a link back closes them', () => {
    render(<ConnectionIsland />);
    act(() => setApp({ wsUp: false }));
    act(() => void vi.advanceTimersByTime(2000));
    expect(screen.queryByRole('button', { name: /подробнее/ })).toBeNull();
    act(() => void vi.advanceTimersByTime(10_000));
    fireEvent.click(screen.getByRole('button', { name: 'Нет связи: подробнее' }));
    expect(screen.getByRole('dialog')).toBeTruthy();
    act(() => setApp({ wsUp: true }));
    act(() => void vi.advanceTimersByTime(0));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
