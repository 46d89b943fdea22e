import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { radioGroupProps, radioProps, tabListProps, tabProps } from './rovingFocus';
import { SelectBox, type SelectOption } from './SelectBox';

// jsdom lays nothing out: every element stands as a 200 × 40 box at the window's top left.
beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ left: 0, top: 0, right: 200, bottom: 40, width: 200, height: 40, x: 0, y: 0, toJSON: () => ({}) });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const numbered = (count: number): SelectOption[] => Array.from({ length: count }, (_, index) => ({ value: `v${index}`, label: `Пункт ${index}` }));

function Picker({ options, onChange = () => undefined }: { options: SelectOption[]; onChange?: (value: string) => void }) {
  const [value, setValue] = useState('');
  return (
    <SelectBox
      label="Канал"
      value={value}
      options={options}
      onChange={(next) => {
        onChange(next);
        setValue(next);
      }}
    />
  );
}

describe('select box', () => {
  it.each([
    [61, true],
    [60, false],
  ])('%i options render windowed: %s', (count, windowedList) => {
    render(<Picker options={numbered(count)} />);
    fireEvent.click(screen.getByRole('combobox', { name: 'Канал' }));
    const rows = screen.getAllByRole('option');
    if (windowedList) {
      expect(rows.length).toBeLessThan(count);
      expect(rows[0].getAttribute('aria-setsize')).toBe('61');
    } else expect(rows).toHaveLength(count);
  });

  it('keys open on the chosen option, move past disabled ones, type ahead past "#" and choose', () => {
    const onChange = vi.fn();
    const options: SelectOption[] = [{ value: 'a', label: '#общий' }, { value: 'b', label: 'Музыка', disabled: true }, { value: 'c', label: '@модераторы' }, { value: 'd', label: '#мемы' }];
    render(<Picker options={options} onChange={onChange} />);
    const button = screen.getByRole('combobox');
    expect(button.textContent).toContain('#общий');
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    const active = () => document.getElementById(button.getAttribute('aria-activedescendant') ?? '')?.textContent;
    expect(active()).toBe('#общий');
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    expect(active()).toBe('@модераторы');
    fireEvent.keyDown(button, { key: 'м' });
    expect(active()).toBe('#мемы');
    fireEvent.keyDown(button, { key: 'м' });
    expect(active()).toBe('@модераторы');
    fireEvent.keyDown(button, { key: 'End' });
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    expect(active()).toBe('#общий');
    fireEvent.keyDown(button, { key: 'Enter' });
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.keyDown(button, { key: ' ' });
    fireEvent.keyDown(button, { key: 'ArrowUp' });
    fireEvent.keyDown(button, { key: 'Enter' });
    expect(onChange).toHaveBeenCalledWith('d');
    expect(button.textContent).toContain('#мемы');
  });

  it('Escape and a press outside close the list; a click chooses an enabled option', () => {
    const onChange = vi.fn();
    render(<Picker options={[...numbered(2), { value: 'x', label: 'Закрыт', disabled: true }]} onChange={onChange} />);
    const button = screen.getByRole('combobox');
    fireEvent.click(button);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.click(button);
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.click(button);
    fireEvent.click(screen.getByRole('option', { name: 'Закрыт' }));
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('option', { name: 'Пункт 1' }));
    expect(onChange).toHaveBeenCalledWith('v1');
  });

  it('a button out of sight does not open', () => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({ left: 0, top: -30, right: 200, bottom: 10, width: 200, height: 40, x: 0, y: -30, toJSON: () => ({}) });
    render(<Picker options={numbered(3)} />);
    fireEvent.click(screen.getByRole('combobox'));
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('without options the control is disabled', () => {
    render(<Picker options={[]} />);
    expect((screen.getByRole('combobox') as HTMLButtonElement).disabled).toBe(true);
  });
});

function Radios({ axis }: { axis?: 'гориз' | 'верт' }) {
  const [value, setValue] = useState<string | null>(null);
  const values = ['a', 'b', 'c'];
  return (
    <div {...radioGroupProps('Вид')}>
      {values.map((it) => (
        <button key={it} type="button" {...radioProps({ выбран: value === it, это: it, значения: values, естьВыбранный: value !== null, выбрать: setValue, ось: axis })}>
          {it}
        </button>
      ))}
    </div>
  );
}

describe('roving focus', () => {
  it('of three unchosen radios only the first is a tab stop, and ArrowLeft chooses and focuses the third', () => {
    render(<Radios />);
    const [a, b, c] = screen.getAllByRole('radio');
    expect([a.tabIndex, b.tabIndex, c.tabIndex]).toEqual([0, -1, -1]);
    a.focus();
    fireEvent.keyDown(a, { key: 'ArrowLeft' });
    expect(c.getAttribute('aria-checked')).toBe('true');
    expect(document.activeElement).toBe(c);
    expect([a.tabIndex, b.tabIndex, c.tabIndex]).toEqual([-1, -1, 0]);
    fireEvent.keyDown(c, { key: 'Home' });
    expect(document.activeElement).toBe(a);
  });

  it('a horizontal group ignores ArrowUp and ArrowDown', () => {
    render(<Radios axis="гориз" />);
    const [a] = screen.getAllByRole('radio');
    fireEvent.keyDown(a, { key: 'ArrowDown' });
    fireEvent.keyDown(a, { key: 'ArrowUp' });
    expect(screen.getAllByRole('radio').map((radio) => radio.getAttribute('aria-checked'))).toEqual(['false', 'false', 'false']);
  });

  it('tabs move along their list with the selection', () => {
    function Tabs() {
      const [value, setValue] = useState('x');
      const values = ['x', 'y'];
      return (
        <div {...tabListProps('Разделы')}>
          {values.map((it) => (
            <button key={it} type="button" {...tabProps({ выбран: value === it, это: it, значения: values, выбрать: setValue })}>
              {it}
            </button>
          ))}
        </div>
      );
    }
    render(<Tabs />);
    const [x, y] = screen.getAllByRole('tab');
    fireEvent.keyDown(x, { key: 'ArrowRight' });
    expect(y.getAttribute('aria-selected')).toBe('true');
    expect(document.activeElement).toBe(y);
  });
});
