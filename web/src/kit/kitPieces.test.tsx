import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setStreamerMode, bindStreamerMode } from '../services/cache/streamerMode';
import { monthGrid, moveDay, parseDay, withinRange, writeDay } from './calendar';
import { Calendar, DatePicker } from './DatePicker';
import { DocLink } from './DocLink';
import { SERVICE_ORIGINS } from '../services/api/serviceOrigins';
import { ExpressionTabs, type Expression } from './ExpressionTabs';
import { PrivateValue } from './PrivateValue';
import { thumbOf } from './scrollThumb';
import { UnsavedBar } from './UnsavedBar';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__QUORIN_INTERNALS__;
});

describe('calendar dates', () => {
  it.each([
    ['2026-01-31', 'PageDown', false, '2026-02-28'],
    ['2028-01-31', 'PageDown', false, '2028-02-29'],
    ['2026-03-31', 'PageUp', true, '2025-03-31'],
    ['2026-01-01', 'ArrowLeft', false, '2025-12-31'],
    ['2026-01-15', 'ArrowDown', false, '2026-01-22'],
    ['2026-01-15', 'Home', false, '2026-01-12'],
    ['2026-01-15', 'End', false, '2026-01-18'],
  ])('%s with %s (shift %s) goes to %s', (from, key, shift, to) => {
    expect(writeDay(moveDay(parseDay(from) as Date, key, shift) as Date)).toBe(to);
  });

  it('a month is six weeks from a Monday; impossible days and days out of range are refused', () => {
    const grid = monthGrid(parseDay('2026-01-15') as Date);
    expect(grid).toHaveLength(42);
    expect(writeDay(grid[0])).toBe('2025-12-29');
    expect(grid[0].getDay()).toBe(1);
    expect(parseDay('2026-02-30')).toBeNull();
    expect(withinRange(parseDay('2026-01-15') as Date, '2026-01-16', null)).toBe(false);
  });
});

describe('date picker', () => {
  it('opens on its day, walks with the keys and picks, closing onto the field', () => {
    function Field() {
      const [value, setValue] = useState<string | null>('2026-01-31');
      return <DatePicker label="Дата начала" value={value} onChange={setValue} max="2026-02-27" />;
    }
    render(<Field />);
    const field = screen.getByRole('button', { name: /^Дата начала: 31 января 2026/ });
    fireEvent.click(field);
    expect(screen.getByText('январь 2026')).toBeTruthy();
    fireEvent.keyDown(document.activeElement as Element, { key: 'PageDown' });
    expect(screen.getByText('февраль 2026')).toBeTruthy();
    expect(document.activeElement?.getAttribute('data-day')).toBe('2026-02-28');
    expect(document.activeElement?.getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(document.activeElement as Element);
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.keyDown(document.activeElement as Element, { key: 'Home' });
    fireEvent.click(document.activeElement as Element);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: /^Дата начала: 23 февраля 2026/ }));
  });

  it('Escape closes the calendar', () => {
    render(<DatePicker label="Дата" value={null} onChange={vi.fn()} openOnMount />);
    expect(screen.getByRole('dialog', { name: 'Выбор даты' })).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('button', { name: 'Дата: не выбрана' })).toBeTruthy();
  });
});

describe('unsaved bar', () => {
  it('warns for 2.4 s at each nudge and goes inert while saving', () => {
    vi.useFakeTimers();
    const props = { open: true, сохраняется: false, onReset: vi.fn(), onSave: vi.fn() };
    const { rerender } = render(<UnsavedBar {...props} тревога={0} />);
    expect(screen.getByText('Не забудьте сохранить изменения!')).toBeTruthy();
    rerender(<UnsavedBar {...props} тревога={1} />);
    act(() => void vi.advanceTimersByTime(10));
    expect(screen.getByText('Аккуратнее, вы не сохранили изменения!')).toBeTruthy();
    act(() => void vi.advanceTimersByTime(2400));
    expect(screen.getByText('Не забудьте сохранить изменения!')).toBeTruthy();
    rerender(<UnsavedBar {...props} тревога={1} сохраняется вид="профиль" />);
    const save = screen.getByRole('button', { name: 'Сохраняем…' }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    rerender(<UnsavedBar {...props} тревога={1} вид="профиль" отказ="Ник занят" />);
    expect(screen.getByRole('alert').textContent).toBe('Ник занят');
    expect(screen.getByRole('button', { name: 'Сохранить' })).toBeTruthy();
  });

  it('closing under the keyboard hands focus back to where it was', () => {
    const props = { тревога: 0, сохраняется: false, onReset: vi.fn(), onSave: vi.fn() };
    const { rerender } = render(
      <>
        <input aria-label="ник" />
        <UnsavedBar {...props} open />
      </>,
    );
    const nick = screen.getByLabelText('ник');
    nick.focus();
    screen.getByRole('button', { name: 'Сброс' }).focus();
    rerender(
      <>
        <input aria-label="ник" />
        <UnsavedBar {...props} open={false} />
      </>,
    );
    expect(document.activeElement).toBe(nick);
  });
});

describe('little pieces', () => {
  it('a thumb only when the content really overflows', () => {
    expect(thumbOf(300, 301, 0)).toBeNull();
    expect(thumbOf(30, 600, 0)).toBeNull();
    expect(thumbOf(300, 600, 300)).toEqual({ offset: 4 + 146, length: 146, ratio: 300 / 146 });
    expect(thumbOf(300, 60_000, 0)?.length).toBe(28);
  });

  it('streamer mode hides a private value behind its label', () => {
    bindStreamerMode('u1');
    const { rerender } = render(<PrivateValue value="a@b.c" label="Почта" />);
    expect(screen.getByText('a@b.c')).toBeTruthy();
    act(() => setStreamerMode(true));
    expect(screen.getByText('Почта скрыта режимом стримера')).toBeTruthy();
    rerender(<PrivateValue value="+7 900" label="Телефон" />);
    expect(screen.getByText('Телефон скрыто режимом стримера')).toBeTruthy();
    act(() => setStreamerMode(false));
    bindStreamerMode(null);
  });

  it('expression tabs go round with the arrows', () => {
    function Tabs() {
      const [tab, setTab] = useState<Expression>('эмодзи');
      return <ExpressionTabs текущая={tab} onSwitch={setTab} />;
    }
    render(<Tabs />);
    fireEvent.keyDown(screen.getByRole('tab', { name: 'Эмодзи' }), { key: 'ArrowRight' });
    expect(screen.getByRole('tab', { name: 'GIF' }).getAttribute('aria-selected')).toBe('true');
    expect(document.activeElement).toBe(screen.getByRole('tab', { name: 'GIF' }));
  });

  it('inside the shell a document link opens through the shell', () => {
    const emitted: unknown[] = [];
    window.__QUORIN_INTERNALS__ = { invoke: async () => null, listen: () => () => undefined, emit: (event: string, payload: unknown) => void emitted.push([event, payload]) };
    render(<DocLink href="/terms">Условия</DocLink>);
    const link = screen.getByRole('link', { name: 'Условия' });
    expect(link.getAttribute('rel')).toBe('noopener noreferrer');
    expect(fireEvent.click(link)).toBe(false);
    expect(emitted).toEqual([['open-document', `${location.origin}/terms`]]);
  });

  it('on the shell page a document path points at the service, not at the private scheme', () => {
    vi.stubGlobal('location', { protocol: 'quorin:', hostname: 'localhost', origin: 'quorin://localhost', href: 'quorin://localhost/' });
    try {
      render(<DocLink href="/community-guidelines">Правила</DocLink>);
      expect(screen.getByRole('link', { name: 'Правила' }).getAttribute('href')).toBe(`${SERVICE_ORIGINS[0]}/community-guidelines`);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('date picker placement', () => {
  it('the calendar follows its field while it scrolls and closes once it leaves the window', () => {
    const onClose = vi.fn();
    const field = document.createElement('button');
    document.body.append(field);
    let top = 100;
    field.getBoundingClientRect = () => ({ left: 20, top, right: 220, bottom: top + 36, width: 200, height: 36, x: 20, y: top, toJSON: () => ({}) });
    render(<Calendar field={field} value={null} onPick={vi.fn()} onClose={onClose} label="Дата события" />);
    const calendar = screen.getByRole('dialog', { name: 'Дата события' });
    expect(calendar.style.top).toBe('142px');
    top = 60;
    fireEvent.scroll(window);
    expect(calendar.style.top).toBe('102px');
    expect(onClose).not.toHaveBeenCalled();
    top = -100;
    fireEvent.scroll(window);
    expect(onClose).toHaveBeenCalled();
    field.remove();
  });
});
