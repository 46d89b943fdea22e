import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PopoutTitleBar } from './PopoutTitleBar';
import { NO_CHROME } from './viewerWindowState';

afterEach(cleanup);

const buttons = () => ['Свернуть окно демонстрации', 'Развернуть окно демонстрации', 'Закрыть окно демонстрации и вернуть показ'].map((name) => screen.getByRole('button', { name }) as HTMLButtonElement);

describe('the pop-out window\'s own title bar', () => {
  it.each([
    ['no state yet', null],
    ['a window without chrome', NO_CHROME],
  ])('keeps its buttons and the bar still with %s', (_name, chrome) => {
    const onControl = vi.fn();
    render(<PopoutTitleBar sharer="Борис" chrome={chrome} onControl={onControl} onClose={vi.fn()} />);
    expect(buttons().map((button) => button.disabled)).toEqual([true, true, true]);
    fireEvent.pointerDown(screen.getByText('QUORIN · Демонстрация — Борис'), { button: 0, detail: 1 });
    expect(onControl).not.toHaveBeenCalled();
  });

  it('moves, maximises, minimises and closes the window once it has told its state', () => {
    const onControl = vi.fn();
    const onClose = vi.fn();
    const { rerender } = render(<PopoutTitleBar sharer="Борис" chrome={{ ...NO_CHROME, generation: '3', supported: true, customChrome: true }} onControl={onControl} onClose={onClose} />);
    const title = screen.getByText('QUORIN · Демонстрация — Борис');
    fireEvent.pointerDown(title, { button: 0, detail: 1 });
    fireEvent.doubleClick(title);
    const [minimize, maximize, close] = buttons();
    fireEvent.pointerDown(minimize!, { button: 0, detail: 1 });
    fireEvent.click(minimize!);
    fireEvent.click(maximize!);
    fireEvent.click(close!);
    expect(onControl.mock.calls.map(([action]) => action)).toEqual(['start_dragging', 'toggle_maximize', 'minimize', 'toggle_maximize']);
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender(<PopoutTitleBar sharer="Борис" chrome={{ ...NO_CHROME, generation: '3', supported: true, customChrome: true, maximized: true }} onControl={onControl} onClose={onClose} />);
    expect(screen.getByRole('button', { name: 'Восстановить окно демонстрации' })).toBeTruthy();
  });
});
