import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChoiceRows } from './ChoiceRows';
import { SettingRange } from './SettingRange';
import { UnsavedBar } from './UnsavedBar';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('setting rows', () => {
  it('a tick and the default button set and commit; a range with min = max has an empty fill and no ticks', () => {
    const change = vi.fn();
    const commit = vi.fn();
    const props = { подпись: 'Громкость', умолчание: 100, единица: '%', деления: [50, 150], onИзменить: change, onОтпустить: commit };
    const { rerender } = render(<SettingRange {...props} значение={80} min={0} max={200} />);
    expect(screen.getByText(/по умолчанию 100 %/)).toBeTruthy();
    expect(screen.getByRole('slider').getAttribute('aria-valuetext')).toBe('80 %, по умолчанию 100 %');
    expect(screen.getByRole('slider').style.getPropertyValue('--заполнено')).toBe('40.00%');
    fireEvent.click(screen.getByRole('button', { name: '150' }));
    fireEvent.click(screen.getByRole('button', { name: 'Вернуть 100 %' }));
    expect(change.mock.calls).toEqual([[150], [100]]);
    expect(commit.mock.calls).toEqual([[150], [100]]);
    rerender(<SettingRange {...props} значение={5} min={5} max={5} />);
    expect(screen.getByRole('slider').style.getPropertyValue('--заполнено')).toBe('0.00%');
    expect(screen.queryByRole('button', { name: '50' })).toBeNull();
  });

  it('choice rows: Home and End jump to the ends', () => {
    function Rows() {
      const [value, setValue] = useState('b');
      return <ChoiceRows label="Режим" value={value} onPick={setValue} options={['a', 'b', 'c'].map((it) => ({ value: it, label: it.toUpperCase() }))} />;
    }
    render(<Rows />);
    fireEvent.keyDown(screen.getByRole('radio', { name: 'B' }), { key: 'End' });
    expect(screen.getByRole('radio', { name: 'C' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.keyDown(screen.getByRole('radio', { name: 'C' }), { key: 'Home' });
    expect(document.activeElement).toBe(screen.getByRole('radio', { name: 'A' }));
  });

  it('the unsaved warning outranks a refusal while it lasts; a closed bar is hidden from the search', () => {
    vi.useFakeTimers();
    const props = { open: true, сохраняется: false, onReset: vi.fn(), onSave: vi.fn(), отказ: 'Ник занят' };
    const { rerender, container } = render(<UnsavedBar {...props} тревога={0} />);
    expect(screen.getByRole('alert').textContent).toBe('Ник занят');
    rerender(<UnsavedBar {...props} тревога={1} />);
    act(() => void vi.advanceTimersByTime(10));
    expect(screen.getByText('Аккуратнее, вы не сохранили изменения!')).toBeTruthy();
    act(() => void vi.advanceTimersByTime(2400));
    expect(screen.getByRole('alert').textContent).toBe('Ник занят');
    rerender(<UnsavedBar {...props} open={false} тревога={1} />);
    const bar = container.querySelector('.unsaved-bar') as HTMLElement;
    expect(bar.hasAttribute('data-поиск-нет') && bar.getAttribute('aria-hidden')).toBe('true');
  });
});
