import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Avatar } from './Avatar';
import { initials, presenceDot, seededColour } from './avatarLook';
import { ChoiceRows } from './ChoiceRows';
import { dropdownPlacement, frozenOrder } from './placement';
import { effectiveStatus } from './presence';
import { SettingRange } from './SettingRange';
import { Toggle } from './Toggle';

afterEach(cleanup);

describe('avatars and presence', () => {
  it.each([
    ['Анна Петрова', 'АП'],
    ['ёж', 'ЁЖ'],
    ['  ', '?'],
    ['Вера', 'ВЕ'],
  ])('%s gives %s', (name, expected) => {
    expect(initials(name)).toBe(expected);
  });

  it('seeds the colour by the id and sizes the dot by the nearest face', () => {
    expect(seededColour('')).toBe('#8c3b46');
    expect(seededColour('a')).toBe('#7b4a24');
    expect(seededColour('ab')).toBe(seededColour(String.fromCharCode(97 * 31 + 98)));
    expect(presenceDot(50)).toEqual({ dot: 12, ring: 4, offset: 0 });
    expect(presenceDot(150)).toEqual({ dot: 30, ring: 10, offset: 10 });
    render(<Avatar name="Глеб" src="/broken.png" size={32} presence="idle" />);
    fireEvent.error(document.querySelector('img') as Element);
    expect(document.querySelector('.avatar-face')?.textContent).toBe('ГЛ');
    expect(screen.getByRole('img', { name: 'Неактивен' })).toBeTruthy();
  });

  it.each([
    [false, { manual: 'dnd' }, 'offline'],
    [true, { manual: 'dnd' }, 'dnd'],
    [true, { idle: true }, 'idle'],
    [true, { idle: true, game: { name: 'Шахматы' } }, 'online'],
    [true, {}, 'online'],
  ])('online %s with %o is %s', (online, activity, status) => {
    expect(effectiveStatus(online, activity)).toBe(status);
  });
});

describe('small controls', () => {
  it('a busy switch ignores clicks; an idle one toggles', () => {
    const onToggle = vi.fn();
    const { rerender } = render(<Toggle label="Звук" on={false} onToggle={onToggle} busy />);
    fireEvent.click(screen.getByRole('switch', { name: 'Звук' }));
    expect(onToggle).not.toHaveBeenCalled();
    rerender(<Toggle label="Звук" on={false} onToggle={onToggle} />);
    fireEvent.click(screen.getByRole('switch', { name: 'Звук' }));
    expect(onToggle).toHaveBeenCalledWith(true);
  });

  it('choice rows move and choose with the arrows, the chosen row is the tab stop', () => {
    function Rows() {
      const [value, setValue] = useState<'a' | 'b' | 'c'>('b');
      return <ChoiceRows label="Плотность" value={value} onPick={setValue} options={[{ value: 'a', label: 'А' }, { value: 'b', label: 'Б' }, { value: 'c', label: 'В' }]} />;
    }
    render(<Rows />);
    const radios = screen.getAllByRole('radio');
    expect(radios.map((radio) => radio.tabIndex)).toEqual([-1, 0, -1]);
    fireEvent.keyDown(radios[1], { key: 'ArrowDown' });
    expect(screen.getByRole('radio', { name: 'В' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.keyDown(radios[2], { key: 'ArrowDown' });
    expect(screen.getByRole('radio', { name: 'А' }).getAttribute('aria-checked')).toBe('true');
  });

  it('a range at its default has no note and its reset is disabled', () => {
    const onChange = vi.fn();
    const { rerender } = render(<SettingRange подпись="Размер" значение={15} умолчание={15} min={12} max={24} единица="пк" onИзменить={onChange} />);
    expect(screen.queryByText(/по умолчанию/)).toBeNull();
    expect((screen.getByRole('button', { name: 'Вернуть 15 пк' }) as HTMLButtonElement).disabled).toBe(true);
    rerender(<SettingRange подпись="Размер" значение={18} умолчание={15} min={12} max={24} единица="пк" onИзменить={onChange} />);
    expect(screen.getByRole('slider').getAttribute('aria-valuetext')).toBe('18 пк, по умолчанию 15 пк');
    fireEvent.click(screen.getByRole('button', { name: 'Вернуть 15 пк' }));
    expect(onChange).toHaveBeenCalledWith(15);
  });

  it('places a dropdown above when it fits, else below, inside the viewport', () => {
    const viewport = { width: 800, height: 600 };
    expect(dropdownPlacement({ left: 700, top: 400, width: 120, height: 30 }, 200, viewport, 8, 160, 320)).toEqual({ left: 632, top: 192, width: 160 });
    expect(dropdownPlacement({ left: 10, top: 100, width: 400, height: 30 }, 200, viewport, 8, 160, 320)).toEqual({ left: 10, top: 138, width: 320 });
  });

  it('a frozen list puts a new item last and thaws to the natural order', () => {
    const key = (item: string) => item;
    const first = frozenOrder(['б', 'в'], key, [], true);
    const grown = frozenOrder(['а', 'б', 'в'], key, first.known, true);
    expect(grown.items).toEqual(['б', 'в', 'а']);
    expect(frozenOrder(['а', 'б', 'в'], key, grown.known, false).items).toEqual(['а', 'б', 'в']);
  });
});
