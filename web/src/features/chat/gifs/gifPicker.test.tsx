import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { rest, setupRestStub } from '../../../store/core/restStubForTests';
import { useGifFavourites } from '../../../store/expressions/gifFavourites';
import { GifPicker } from './GifPicker';
import { GifTile } from './GifTile';

setupRestStub();

const OWN = { url: `/m/${'a'.repeat(32)}.webp`, thumbUrl: `/m/${'a'.repeat(32)}_t.webp`, width: 100, height: 80, addedAt: '2026-01-01T00:00:00Z' };
const UNCHECKED = { url: `/m/${'b'.repeat(32)}.webp`, thumbUrl: `/m/${'b'.repeat(32)}_t.webp`, width: 100, height: 100, addedAt: '2026-01-01T00:00:00Z', unavailable: 'unchecked' };
const LIST = (favorites: unknown[]) => ({ status: 200, body: { favorites, max: 250, klipy: null } });

const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(20)));

function open() {
  const onPick = vi.fn();
  render(<GifPicker anchor={null} onPick={onPick} onUpload={() => undefined} onClose={() => undefined} onSwitch={() => undefined} />);
  return onPick;
}

describe('GIF favourites in the picker', () => {
  beforeEach(() => useGifFavourites.getState().reset());
  afterEach(cleanup);

  it('without GIF search the favourites are the view: an own picture is picked as itself, an unavailable one only unstarred', async () => {
    rest.answer = () => LIST([OWN, UNCHECKED]);
    const onPick = open();
    await settle();
    expect(screen.getByRole('heading', { name: 'Избранное' })).toBeTruthy();
    expect(screen.getByText(/^Избранное: 2 из 250/)).toBeTruthy();
    expect(screen.getByText(/Часть GIF сейчас недоступна/)).toBeTruthy();
    expect(screen.getByRole('img', { name: 'GIF: Пока не проверена. Можно убрать из избранного' })).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Отправить GIF' })).toHaveLength(1);
    expect(screen.getAllByRole('button', { name: 'Убрать из избранного' }).map((star) => star.getAttribute('aria-pressed'))).toEqual(['true', 'true']);

    rest.answer = () => ({ status: 200, body: { ok: true } });
    fireEvent.click(screen.getAllByRole('button', { name: 'Убрать из избранного' })[1]);
    await settle();
    expect(rest.fetches.at(-1)).toEqual({ url: '/api/me/gifs', method: 'DELETE', body: { url: UNCHECKED.url } });
    expect(screen.getByRole('status', { name: '' }).textContent).toBe('Убрано из избранного');

    fireEvent.click(screen.getByRole('button', { name: 'Отправить GIF' }));
    expect(onPick).toHaveBeenCalledWith({ favourite: expect.objectContaining({ url: OWN.url }) });
  });

  it.each([
    ['an empty list invites to star', () => LIST([]), 'Здесь будут ваши GIF. Нажмите звёздочку на GIF в переписке или в поиске — она появится тут.'],
    ['a failed load offers a retry', () => ({ status: 500, body: {} }), 'Избранное не загрузилось. Повторить'],
  ])('%s', async (_, answer, text) => {
    rest.answer = answer;
    open();
    await settle();
    expect(screen.getByText((_, element) => element?.tagName === 'P' && element.textContent === text)).toBeTruthy();
  });

  it('"Повторить" loads the favourites again', async () => {
    rest.answer = () => ({ status: 500, body: {} });
    open();
    await settle();
    rest.answer = () => LIST([OWN]);
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await settle();
    expect(screen.getByRole('button', { name: 'Отправить GIF' })).toBeTruthy();
  });
});

describe('GIF tile playback', () => {
  const GIF = { provider: 'klipy' as const, slug: 'gif-1', title: 'кот 1', mp4: 'https://media.example/a.mp4', webp: 'https://media.example/a.webp', jpg: 'https://media.example/a.jpg', width: 200, height: 150 };
  afterEach(() => {
    cleanup();
    document.documentElement.removeAttribute('data-меньше-движения');
  });
  const tile = (scrolling: boolean) =>
    render(<GifTile gif={GIF} index={0} ratio={0.75} tabbable scrolling={() => scrolling} announce={() => undefined} onPick={() => undefined} onFocus={() => undefined} />).container;

  it.each([
    ['reduced motion, pointer over a still grid', true, false, true],
    ['reduced motion, pointer over a scrolling grid', true, true, false],
    ['full motion plays without the pointer', false, true, true],
  ])('%s: plays %s', (_, reduced, scrolling, plays) => {
    if (reduced) document.documentElement.setAttribute('data-меньше-движения', '');
    const container = tile(scrolling);
    if (reduced) expect(container.querySelector('video')).toBeNull();
    fireEvent.pointerEnter(container.querySelector('.gif-tile')!);
    expect(!!container.querySelector('video')).toBe(plays);
  });

  it('stops 1200 ms after the window lost focus, and at once when the page is hidden', async () => {
    const focused = vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    const container = tile(false);
    expect(container.querySelector('video')).not.toBeNull();
    focused.mockReturnValue(false);
    act(() => void window.dispatchEvent(new Event('blur')));
    await act(async () => void (await vi.advanceTimersByTimeAsync(1100)));
    expect(container.querySelector('video')).not.toBeNull();
    await act(async () => void (await vi.advanceTimersByTimeAsync(200)));
    expect(container.querySelector('video')).toBeNull();
    focused.mockReturnValue(true);
    act(() => void window.dispatchEvent(new Event('focus')));
    expect(container.querySelector('video')).not.toBeNull();
    const hidden = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(container.querySelector('video')).toBeNull();
    hidden.mockRestore();
    focused.mockRestore();
  });
});
