import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NativeSourceEntry } from '../../../store/voice';
import { ScreenSourcePicker, type ScreenPick } from './ScreenSourcePicker';
import type { SourceShot } from './sourceClient';

const source = (id: string, extra: Partial<NativeSourceEntry> = {}): NativeSourceEntry => ({
  id,
  вид: id.startsWith('screen:') ? 'screen' : 'window',
  имя: `Окно ${id}`,
  ширина: 1280,
  высота: 720,
  pid: 100,
  процесс: 'app.exe',
  основной: false,
  значок: null,
  ...extra,
});
const windows = (count: number) => Array.from({ length: count }, (_, index) => source(`window:${index + 1}`));

let list: ReturnType<typeof vi.fn<() => Promise<NativeSourceEntry[] | null>>>;
let shots: ReturnType<typeof vi.fn<(ids: readonly string[], side: number) => Promise<SourceShot[]>>>;
let picked: ScreenPick[];

async function open(props: { отказ?: string | null } = {}) {
  render(
    <ScreenSourcePicker onClose={() => undefined} onPick={(pick) => picked.push(pick)} isCurrent={() => true} качество="1080p60" источникиИз={list} превьюИз={shots} stopPreview={() => undefined} {...props} />,
  );
  await act(async () => undefined);
}

const tiles = () => [...document.querySelectorAll<HTMLButtonElement>('.ssp-tile')];

beforeEach(() => {
  localStorage.clear();
  picked = [];
  list = vi.fn(async () => windows(3));
  shots = vi.fn(async () => []);
});

afterEach(() => cleanup());

describe('listing', () => {
  it.each([
    [6, false],
    [7, true],
  ])('with %i windows the search field is shown: %s', async (count, search) => {
    list.mockResolvedValue(windows(count));
    await open();
    expect(screen.queryByRole('searchbox') !== null).toBe(search);
  });

  it('the last shared source comes first, on its own tab, even when it is not the primary screen', async () => {
    localStorage.setItem('quoval:показ:прошлый-источник', 'screen:2');
    list.mockResolvedValue([source('window:1'), source('screen:1', { основной: true }), source('screen:2')]);
    await open();
    expect(screen.getByRole('tab', { name: 'Весь экран' }).getAttribute('aria-selected')).toBe('true');
    expect(tiles().map((tile) => tile.getAttribute('aria-label'))).toEqual(['Окно screen:2, 1280 на 720, показывали в прошлый раз', 'Окно screen:1, 1280 на 720']);
  });

  it('a source without its own icon gets the icon of its kind, never an empty square', async () => {
    list.mockResolvedValue([source('window:1'), source('screen:1', { основной: true })]);
    await open();
    expect(tiles().every((tile) => tile.querySelector('svg.ssp-icon') !== null)).toBe(true);
    fireEvent.click(screen.getByRole('tab', { name: 'Приложения' }));
    expect(tiles().every((tile) => tile.querySelector('svg.ssp-icon') !== null)).toBe(true);
  });

  it('asks thumbnails for the first 24 listed sources only', async () => {
    list.mockResolvedValue(windows(25));
    await open();
    expect(shots).toHaveBeenCalledWith(windows(24).map((item) => item.id), 320);
  });

  it('with a refusal the tiles are disabled and no thumbnail is asked', async () => {
    await open({ отказ: 'Экран здесь уже показывают 3 человека — больше комната не тянет. Дождитесь, пока кто-нибудь закончит.' });
    expect(tiles().every((tile) => tile.disabled)).toBe(true);
    expect(shots).not.toHaveBeenCalled();
  });

  it('a list the system does not give is told', async () => {
    list.mockResolvedValue(null);
    await open();
    expect(screen.getByText('Не удалось спросить систему, что можно показать. Закройте окно и откройте снова.')).toBeTruthy();
  });
});

describe('picking', () => {
  it('hands on the fresh record with the preset and the sound choice, and remembers the source and mode', async () => {
    await open();
    list.mockResolvedValue([source('window:1', { имя: 'Окно window:1 (новое имя)' }), ...windows(3).slice(1)]);
    fireEvent.click(tiles()[0]);
    await act(async () => undefined);
    expect(picked).toEqual([{ вид: 'источник', источник: expect.objectContaining({ имя: 'Окно window:1 (новое имя)' }), качество: '1080p60', безЗвука: false }]);
    expect(localStorage.getItem('quoval:показ:прошлый-источник')).toBe('window:1');
    expect(localStorage.getItem('quoval:показ:режим')).toBe('игры');
  });

  it.each([
    ['a window whose process changed', [source('window:1', { pid: 200 })], 'Источник изменился. Выберите его заново.'],
    ['a window that closed', [], 'Это окно закрылось. Выберите другое.'],
    ['a list that does not come', null, 'Не удалось переспросить систему. Попробуйте ещё раз.'],
  ])('refuses %s', async (_name, fresh, text) => {
    await open();
    list.mockResolvedValue(fresh);
    fireEvent.click(tiles()[0]);
    await act(async () => undefined);
    expect(picked).toEqual([]);
    expect(screen.getByRole('alert').textContent).toBe(text);
  });

  it('a pick the caller no longer wants is ignored', async () => {
    render(<ScreenSourcePicker onClose={() => undefined} onPick={(pick) => picked.push(pick)} isCurrent={() => false} качество="1080p30" источникиИз={list} превьюИз={shots} />);
    await act(async () => undefined);
    fireEvent.click(tiles()[0]);
    await act(async () => undefined);
    expect(list).toHaveBeenCalledTimes(1);
    expect(picked).toEqual([]);
  });
});
