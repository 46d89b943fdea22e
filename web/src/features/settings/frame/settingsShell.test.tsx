import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import type { SettingsNavGroup } from './navigation';
import { SettingsShell } from './SettingsShell';
import { useUnsavedGuard } from './useUnsavedGuard';

let phone = false;
beforeEach(() => {
  phone = false;
  vi.stubGlobal('matchMedia', () => ({ get matches() { return phone; }, addEventListener: () => undefined, removeEventListener: () => undefined }));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const GROUPS: SettingsNavGroup[] = [
  { group: 'Основное', items: [{ id: 'a', label: 'Учётная запись', icon: null }, { id: 'b', label: 'Голос', icon: null, badge: 150 }] },
  { group: 'Прочее', items: [{ id: 'c', label: 'Вид', icon: null }, { id: 'c1', label: 'Тема', icon: null, parent: 'c' }] },
];

interface FrameProps {
  groups?: SettingsNavGroup[];
  dirty?: boolean;
  onClose?: () => void;
  якорь?: { n: number; подпись: string; фокус?: boolean };
}

function Frame({ groups = GROUPS, dirty = false, onClose = () => undefined, якорь }: FrameProps) {
  const [active, setActive] = useState(groups[0].items[0].id);
  const guard = useUnsavedGuard(dirty);
  return (
    <SettingsShell
      title="Настройки"
      groups={groups}
      active={active}
      onSelect={setActive}
      onClose={onClose}
      head={active === 'c1' ? { title: 'Тема', parent: { id: 'c', title: 'Вид' } } : { title: `Страница ${active}` }}
      якорь={якорь}
      начатьСоСписка
      можноЗакрыть={guard.можноЗакрыть}
      дрожь={guard.тревога}
      плашка={<UnsavedBar open={dirty} тревога={guard.тревога} сохраняется={false} onReset={() => undefined} onSave={() => undefined} />}
    >
      <h3 className="set-h">Первый</h3>
      <h3 className="set-h" id="set-anchor-0">
        Второй
      </h3>
      <h3 className="set-section-title" data-подстраницы="c1">
        Третий
      </h3>
      {active === 'c' ? (
        <button type="button" onClick={() => setActive('c1')}>
          Тема
        </button>
      ) : null}
    </SettingsShell>
  );
}

const warned = () => screen.queryByText('Аккуратнее, вы не сохранили изменения!') !== null;

describe('settings frame', () => {
  it('a dirty draft refuses close and page change, with the 2.4 s warning each time', () => {
    vi.useFakeTimers();
    const onClose = vi.fn();
    render(<Frame dirty onClose={onClose} />);
    for (const attempt of ['close', 'page', 'close']) {
      if (attempt === 'close') fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }));
      else fireEvent.click(screen.getByRole('tab', { name: /Вид/ }));
      act(() => void vi.advanceTimersByTime(10));
      expect(warned()).toBe(true);
      act(() => void vi.advanceTimersByTime(2300));
      expect(warned()).toBe(true);
      act(() => void vi.advanceTimersByTime(200));
      expect(warned()).toBe(false);
    }
    act(() => void vi.advanceTimersByTime(1000));
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Страница a');
    expect(screen.getByRole('dialog').getAttribute('data-shake')).toBe('a');
  });

  it('the rail is one roving tab list; sub-pages have no row; badges stop at 99+', () => {
    render(<Frame />);
    const tabs = screen.getAllByRole('tab');
    expect(tabs.map((tab) => tab.tabIndex)).toEqual([0, -1, -1]);
    expect(screen.getByLabelText('На рассмотрении: 150').textContent).toBe('99+');
    fireEvent.keyDown(tabs[0], { key: 'End' });
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Страница c');
    expect(document.activeElement).toBe(tabs[2]);
  });

  it('headings become anchors with the smallest free ids', () => {
    render(<Frame />);
    expect([...document.querySelectorAll('h3.set-h, h3.set-section-title')].map((heading) => heading.id)).toEqual(['set-anchor-1', 'set-anchor-0', 'set-anchor-2']);
    expect(screen.getAllByRole('button', { name: /Первый|Второй|Третий/ })).toHaveLength(3);
  });

  it('on a phone it starts on the list and goes back to it from a page', () => {
    phone = true;
    render(<Frame />);
    expect(screen.getByRole('tabpanel', { hidden: true }).hidden).toBe(true);
    fireEvent.click(screen.getByRole('tab', { name: /Голос/ }));
    expect(screen.getByRole('tabpanel').hidden).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Назад: Настройки' }));
    expect(screen.getByRole('tabpanel', { hidden: true }).hidden).toBe(true);
    expect(document.activeElement?.textContent).toContain('Голос');
  });

  it('one top-level item never shows the list screen, even on a phone', () => {
    phone = true;
    render(<Frame groups={[{ group: '', items: [{ id: 'only', label: 'Права', icon: null }, { id: 'sub', label: 'Ещё', icon: null, parent: 'only' }] }]} />);
    expect(screen.getByRole('tabpanel').hidden).toBe(false);
    expect(screen.queryByRole('button', { name: /^Назад/ })).toBeNull();
  });

  it('a sub-page lights the heading that lists it and goes back to its parent', () => {
    render(<Frame />);
    fireEvent.click(screen.getByRole('tab', { name: /Вид/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Тема' }));
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Тема');
    expect(screen.getByRole('tab', { name: /Вид/ }).getAttribute('aria-selected')).toBe('true');
    expect(document.querySelector('.settings-anchor[aria-current]')?.textContent).toBe('Третий');
    fireEvent.click(screen.getByRole('button', { name: /^Вид/ }));
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Страница c');
    fireEvent.click(screen.getByRole('button', { name: 'Тема' }));
    fireEvent.click(screen.getByRole('button', { name: 'Второй' }));
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Страница c');
    expect(document.querySelector('.settings-anchor[aria-current]')?.textContent).toBe('Второй');
  });

  it('a request to an anchor focuses the heading with its text', () => {
    const { rerender } = render(<Frame />);
    rerender(<Frame якорь={{ n: 1, подпись: 'Третий', фокус: true }} />);
    expect(document.activeElement?.textContent).toBe('Третий');
  });
});
