import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as store from '../store';
import { notice } from './notice';
import { displayTime } from './toastTiming';
import { Toaster } from './Toaster';

beforeEach(() => {
  vi.useFakeTimers();
  store.useApp.setState({ toasts: [] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const message = (n: number) => ({ id: `m${n}`, authorName: `Автор ${n}`, preview: `сообщение ${n}`, where: '#общий' });
const step = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe('toasts', () => {
  it.each([
    [false, 'x'.repeat(600), 5000],
    [true, 'коротко', 5000],
    [true, 'x'.repeat(150), 12_714],
    [true, 'x'.repeat(600), 20_000],
  ])('system %s with %#-th preview stays %i ms', (system, preview, ms) => {
    expect(displayTime(system, preview)).toBe(ms);
  });

  it('five in a row show as four, and three equal refusals merge into one with ×3', () => {
    render(<Toaster />);
    act(() => [1, 2, 3, 4, 5].forEach((n) => store.showToast(message(n))));
    expect(screen.queryByText('сообщение 1')).toBeNull();
    expect(screen.getAllByText(/^сообщение [2-5]$/)).toHaveLength(4);
    act(() => [1, 2, 3].forEach(() => notice('Сервер не ответил', 'папки серверов', 'отказ')));
    expect(screen.getAllByText('Сервер не ответил')).toHaveLength(1);
    expect(screen.getByLabelText('повторилось 3 раз').textContent).toBe('×3');
    expect(screen.getByText('Не получилось')).toBeTruthy();
  });

  it('a repeat restarts the time; a hovered message toast stays, and goes at once past a minute', () => {
    render(<Toaster />);
    act(() => store.showToast(message(1)));
    step(4000);
    act(() => store.showToast({ ...message(1), id: 'другой' }));
    step(4000);
    expect(screen.getByText('сообщение 1')).toBeTruthy();
    step(1200);
    expect(store.useApp.getState().toasts).toHaveLength(0);

    act(() => store.showToast(message(2)));
    const card = screen.getByText('сообщение 2').closest('.toast') as Element;
    act(() => void fireEvent.pointerEnter(card));
    step(120_000);
    expect(store.useApp.getState().toasts).toHaveLength(1);
    act(() => void fireEvent.pointerLeave(card));
    step(250);
    expect(store.useApp.getState().toasts).toHaveLength(0);
  });

  it('nothing outlives a minute unhovered, however often it repeats', () => {
    render(<Toaster />);
    act(() => notice('x'.repeat(600), 'настройки'));
    for (let second = 0; second < 58; second += 2) {
      step(2000);
      act(() => notice('x'.repeat(600), 'настройки'));
    }
    expect(store.useApp.getState().toasts).toHaveLength(1);
    step(2300);
    expect(store.useApp.getState().toasts).toHaveLength(0);
  });
});
