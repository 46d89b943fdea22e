import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { SupportQueueTab } from './SupportQueueTab';

consoleScreenHooks();
afterEach(() => void vi.useRealTimers());

const row = (index: number) => ({ id: `t${index}`, subject: `Тема ${index}`, status: 'open', userId: `u${index}`, userName: `Человек ${index}`, userAvatar: null, adminUnread: false });
const page = (rows: ReturnType<typeof row>[], курсор: string | null) => ({ status: 200, body: { строки: rows, ещё: курсор !== null, курсор } });
const FIRST = 'GET /api/admin/support?status=open';
const NEXT = 'GET /api/admin/support?status=open&cursor=50';
const setVisible = (visible: boolean) => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (visible ? 'visible' : 'hidden') });
  document.dispatchEvent(new Event('visibilitychange'));
};

describe('the staff support queue', () => {
  it('pages after the first page, says why a page failed, and ends when the service says so', async () => {
    const { answers } = consoleService();
    let failing = true;
    answers[FIRST] = () => page([row(1), row(2)], '50');
    answers[NEXT] = () => (failing ? { status: 500, body: {} } : page([row(2), row(3)], null));
    answers['GET /api/admin/support/t1'] = () => ({ status: 200, body: { ticket: { id: 't1', category: 'bug', subject: 'Тема 1', status: 'open', userId: 'u1' }, userName: 'Человек 1', messages: [] } });
    render(<SupportQueueTab />);
    fireEvent.click(await screen.findByRole('button', { name: 'Показать ещё' }));
    expect(await screen.findByText(/^Не удалось загрузить следующую страницу очереди\./)).toBeTruthy();
    failing = false;
    fireEvent.click(screen.getByRole('button', { name: 'Показать ещё' }));
    expect(await screen.findByText('Тема 3')).toBeTruthy();
    expect(screen.getAllByText(/^Тема \d$/).map((item) => item.textContent)).toEqual(['Тема 1', 'Тема 2', 'Тема 3', 'Тема 1']);
    expect(screen.queryByRole('button', { name: 'Показать ещё' })).toBeNull();
    expect(screen.queryByText(/следующую страницу/)).toBeNull();
  });

  it('polls the first page every 15 seconds only while the page is visible, keeping the pages after it', async () => {
    vi.useFakeTimers();
    setVisible(true);
    const { answers, calls } = consoleService();
    answers[FIRST] = () => page([row(1)], '50');
    answers[NEXT] = () => page([row(7)], null);
    render(<SupportQueueTab />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    fireEvent.click(screen.getByRole('button', { name: 'Показать ещё' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    const firstReads = () => calls.filter((call) => call.url === '/api/admin/support?status=open').length;
    const before = firstReads();
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(firstReads()).toBe(before + 1);
    expect(screen.getByText('Тема 7')).toBeTruthy();
    act(() => setVisible(false));
    await act(() => vi.advanceTimersByTimeAsync(45_000));
    expect(firstReads()).toBe(before + 1);
    act(() => setVisible(true));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(firstReads()).toBe(before + 2);
    fireEvent.click(screen.getByRole('button', { name: 'Обновить очередь' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByText('Тема 7')).toBeNull();
  });
});
