import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SettingsNavGroup } from '../frame/navigation';
import { SettingsShell } from '../frame/SettingsShell';
import { ELSEWHERE_RECORDS } from '../userIndex';
import type { SearchRecord } from './records';

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener: () => undefined, removeEventListener: () => undefined }));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const GROUPS: SettingsNavGroup[] = [
  { group: '', items: [{ id: 'account', label: 'Учётная запись', icon: null, hints: ['пароль'] }] },
  { group: 'Взаимодействие', items: [{ id: 'devices', label: 'Голос и видео', icon: null }] },
];
const INDEX: SearchRecord[] = [
  { раздел: 'devices', подпись: 'Устройства', вид: 'подраздел', номер: 0 },
  { раздел: 'devices', подраздел: 'Устройства', подпись: 'Микрофон', вид: 'настройка', номер: 0 },
  { раздел: 'devices', подпись: 'Клавиша рации', вид: 'настройка', номер: 0, когда: 'выбран режим рации', условно: true },
];

/** The voice page draws its microphone row only after `lateMs`. */
function DevicesPage({ lateMs }: { lateMs: number }) {
  const [shown, setShown] = useState(lateMs === 0);
  useEffect(() => {
    const timer = setTimeout(() => setShown(true), lateMs);
    return () => clearTimeout(timer);
  }, [lateMs]);
  return (
    <section className="set-section">
      <h3 className="set-h">Устройства</h3>
      {shown ? (
        <div className="set-row">
          <span className="set-row-label">Микрофон</span>
          <button type="button">Выбрать</button>
        </div>
      ) : null}
    </section>
  );
}

function Window({ load, lateMs = 0, allow = () => true }: { load: () => Promise<readonly SearchRecord[]>; lateMs?: number; allow?: () => boolean }) {
  const [active, setActive] = useState('account');
  return (
    <SettingsShell title="Настройки" groups={GROUPS} active={active} onSelect={setActive} onClose={() => undefined} head={{ title: active === 'account' ? 'Учётная запись' : 'Голос и видео' }} searchable загрузитьУказатель={load} можноПерейти={allow}>
      {active === 'devices' ? <DevicesPage lateMs={lateMs} /> : <p>Учётная запись</p>}
    </SettingsShell>
  );
}

const field = () => screen.getByRole('combobox', { name: 'Поиск по настройкам' });
const type = async (text: string) => {
  fireEvent.change(field(), { target: { value: text } });
  await act(async () => undefined);
};

describe('the settings search in the frame', () => {
  it('a query in the other layout finds the setting, says so, and a late element on another page is found, flashed and focused', async () => {
    render(<Window load={() => Promise.resolve(INDEX)} lateMs={1000} />);
    await type('vbrhjajy');
    expect(document.querySelector('.settings-results-status')!.textContent).toBe('Найдено 4 совпадения на 1 странице · показано по «микрофон» — запрос в другой раскладке');
    expect(screen.getAllByRole('option')[0]!.textContent).toMatch(/^Микрофон/);
    fireEvent.keyDown(field(), { key: 'Enter' });
    await act(async () => undefined);
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Голос и видео');
    await act(async () => vi.advanceTimersByTime(1000));
    const row = document.querySelector<HTMLElement>('.set-row')!;
    expect(row.hasAttribute('data-найдено')).toBe(true);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Выбрать' }));
    await act(async () => vi.advanceTimersByTime(2300));
    expect(row.hasAttribute('data-найдено')).toBe(false);
  });

  it('a place that does not come within 1500 ms leaves the page at the top with its condition', async () => {
    render(<Window load={() => Promise.resolve(INDEX)} />);
    await type('клавиша рации');
    fireEvent.keyDown(field(), { key: 'Enter' });
    await act(async () => undefined);
    await act(async () => vi.advanceTimersByTime(1499));
    expect(screen.queryByText(/сейчас на странице нет/)).toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.getByText('Места «Клавиша рации» сейчас на странице нет — оно появляется, когда выбран режим рации.')).toBeTruthy();
  });

  it.each([
    ['обновл', 'Обновление QUORIN', /в заголовке окна/],
    ['орфограф', 'Проверка орфографии', /в меню поля ввода/],
  ])('«%s» finds a place outside the window, and choosing it says where it is without leaving the page', async (query, label, where) => {
    render(<Window load={() => Promise.resolve([...INDEX, ...ELSEWHERE_RECORDS])} />);
    await type(query);
    expect(screen.getByRole('group', { name: 'Вне настроек' })).toBeTruthy();
    fireEvent.click(screen.getByRole('option', { name: new RegExp(label) }));
    await act(async () => undefined);
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Учётная запись');
    expect(document.querySelector('.settings-missing')!.textContent).toMatch(where);
  });

  it('a guard that refuses keeps the page and the results', async () => {
    const allow = vi.fn(() => false);
    render(<Window load={() => Promise.resolve(INDEX)} allow={allow} />);
    await type('микрофон');
    fireEvent.click(screen.getByRole('option', { name: /Микрофон/ }));
    expect(allow).toHaveBeenCalledWith('devices');
    expect(screen.getByRole('heading', { level: 2, name: 'Результаты поиска' })).toBeTruthy();
  });

  it('a failed index load searches the pages only, offers a retry once, and the retry loads again', async () => {
    const load = vi.fn<() => Promise<readonly SearchRecord[]>>().mockRejectedValueOnce(new Error('сеть')).mockResolvedValueOnce(INDEX);
    render(<Window load={load} />);
    await type('клавиша');
    expect(document.querySelector('.settings-results-status')!.textContent).toBe('Ничего не нашлось по «клавиша»');
    expect(screen.getByText('Проверены только названия страниц: поиск по отдельным настройкам не загрузился.')).toBeTruthy();
    await type('клавиш');
    expect(load).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await act(async () => undefined);
    expect(load).toHaveBeenCalledTimes(2);
    expect(screen.getByRole('option', { name: /Клавиша рации/ })).toBeTruthy();
  });

  it('Escape clears the query and keeps focus in the field; the rail counts the hits per page', async () => {
    render(<Window load={() => Promise.resolve(INDEX)} />);
    await type('устройства');
    expect(screen.getByRole('tab', { name: /Голос и видео/ }).textContent).toContain(', найдено: 2 совпадения');
    expect(screen.getByRole('tab', { name: /Учётная запись/ }).textContent).toContain(', ничего не найдено');
    field().focus();
    fireEvent.keyDown(field(), { key: 'Escape' });
    await act(async () => undefined);
    expect((field() as HTMLInputElement).value).toBe('');
    expect(document.activeElement).toBe(field());
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});
