import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Modal } from './Modal';
import { ScrimLoader } from './ScrimLoader';
import { MiniProfileSkeleton, ServerSkeleton } from './Skeletons';
import { useDelayedVisible } from './useDelayedVisible';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('loading placeholders', () => {
  it('a delayed mark shows after 140 ms and then stays its minimum time', () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ on }) => useDelayedVisible(on, 140, 200), { initialProps: { on: true } });
    act(() => void vi.advanceTimersByTime(139));
    expect(result.current).toBe(false);
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current).toBe(true);
    rerender({ on: false });
    act(() => void vi.advanceTimersByTime(150));
    expect(result.current).toBe(true);
    act(() => void vi.advanceTimersByTime(50));
    expect(result.current).toBe(false);
  });

  it('a scrim loader with a cancel handler leaves by Escape, its button or a press on the scrim', () => {
    const cancel = vi.fn();
    render(<ScrimLoader label="Открываем настройки…" cancel={cancel} />);
    const scrim = screen.getByRole('status', { name: 'Открываем настройки…' });
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'Отмена' }));
    fireEvent.mouseDown(scrim);
    expect(cancel).toHaveBeenCalledTimes(3);
  });

  it('the window that replaces a loader carries on its entrance', () => {
    vi.useFakeTimers();
    const { rerender } = render(<ScrimLoader label="Открываем окно…" />);
    act(() => void vi.advanceTimersByTime(40));
    rerender(
      <Modal title="Окно" onClose={() => undefined}>
        текст
      </Modal>,
    );
    expect((screen.getByRole('dialog', { name: 'Окно' }) as HTMLElement).style.animationDelay).toBe('-40ms');
  });

  it('skeletons say what is loading', () => {
    render(
      <>
        <ServerSkeleton />
        <MiniProfileSkeleton />
      </>,
    );
    expect(screen.getAllByRole('status', { name: 'Открываем сервер…' }).length).toBeGreaterThan(0);
    expect(screen.getByRole('status', { name: 'Профиль загружается' })).toBeTruthy();
  });
});
