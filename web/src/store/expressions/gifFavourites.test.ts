// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useGifFavourites, isOwnGif } from './gifFavourites';
import { rest, setupRestStub } from '../core/restStubForTests';

setupRestStub();

const own = (n: number) => ({ url: `/m/${String(n).repeat(32)}.webp`, thumbUrl: `/m/${String(n).repeat(32)}_t.webp`, width: 100, height: 80, addedAt: '2026-01-01T00:00:00Z' });
const list = (...items: ReturnType<typeof own>[]) => ({ favorites: items, max: 250, klipy: null });
const store = () => useGifFavourites.getState();
const urls = () => store().избранные?.map((item) => item.url);

async function loaded(...items: ReturnType<typeof own>[]): Promise<void> {
  rest.answer = () => ({ status: 200, body: list(...items) });
  expect(await store().загрузить()).toBe('есть');
  rest.fetches = [];
}

beforeEach(() => store().reset());

describe('GIF favourites', () => {
  it('a load keeps the list, the capacity and the addresses without query', async () => {
    await loaded(own(1), own(2));
    expect(store()).toMatchObject({ мест: 250, klipy: null });
    expect(store().адреса.has(own(1).url)).toBe(true);
  });

  it.each([
    { name: 'removal', change: () => store().remove(`${own(2).url}?v=1`), during: [own(1).url, own(3).url] },
    { name: 'addition of a new one', change: () => store().add({ url: own(4).url, thumbUrl: own(4).thumbUrl, width: 10, height: 10 }), during: [own(4).url, own(1).url, own(2).url, own(3).url] },
  ])('a refused $name is undone at its old place', async ({ change, during }) => {
    await loaded(own(1), own(2), own(3));
    rest.answer = () => ({ status: 403, body: { error: 'forbidden' } });
    const result = change();
    expect(urls()).toEqual(during);
    expect(await result).toEqual({ ok: false, текст: 'Не хватает прав.' });
    expect(urls()).toEqual([own(1).url, own(2).url, own(3).url]);
  });

  it('a success needs {ok: true}', async () => {
    await loaded(own(1));
    rest.answer = () => ({ status: 200, body: {} });
    expect(await store().remove(own(1).url)).toEqual({ ok: false, текст: 'Сервер ответил непонятно. Обновите список.' });
    expect(urls()).toEqual([own(1).url]);
  });

  it('a second change of the same address waits for the first', async () => {
    await loaded(own(1));
    rest.answer = () => ({ status: 200, body: { ok: true } });
    const first = store().remove(own(1).url);
    expect(await store().add({ url: own(1).url, thumbUrl: own(1).thumbUrl, width: 1, height: 1 })).toEqual({
      ok: false,
      текст: 'Изменение этой GIF ещё сохраняется. Дождитесь завершения.',
    });
    expect(await first).toEqual({ ok: true });
    expect(rest.fetches).toHaveLength(1);
    expect(rest.fetches[0]).toMatchObject({ method: 'DELETE', url: '/api/me/gifs', body: { url: own(1).url } });
  });

  it('a provider GIF is stored by its still pictures and sent whole', async () => {
    await loaded(own(1));
    const host = 'https://gif-media1.quoval.ru/';
    const gif = { provider: 'klipy' as const, slug: 'cat', mp4: `${host}a.mp4`, webp: `${host}a.webp`, jpg: `${host}a.jpg`, width: 200, height: 100 };
    rest.answer = () => ({ status: 200, body: { ok: true } });
    expect(await store().add({ gif })).toEqual({ ok: true });
    expect(store().избранные?.[0]).toMatchObject({ url: gif.webp, thumbUrl: gif.jpg, width: 200, height: 100, gif });
    expect(rest.fetches[0]).toMatchObject({ method: 'PUT', body: { gif } });
  });

  it.each([
    { url: `/m/${'a'.repeat(32)}.webp`, mine: true },
    { url: `/uploads/${'a'.repeat(32)}.webp?x=1`, mine: true },
    { url: `/uploads/${'a'.repeat(32)}.f.gif`, mine: false },
    { url: 'https://example.com/a.webp', mine: false },
  ])('$url is an own GIF: $mine', async ({ url, mine }) => {
    expect(isOwnGif(url)).toBe(mine);
    if (!mine) expect(await store().add({ url, thumbUrl: url, width: 1, height: 1 })).toEqual({ ok: false, текст: 'Это не картинка из переписки' });
  });

  it('a load answer read before a change that has already finished does not undo it', async () => {
    await loaded(own(1));
    let answerLoad: (response: Response) => void = () => undefined;
    const real = globalThis.fetch;
    vi.stubGlobal(
      'fetch',
      vi.fn((url: string, init: RequestInit = {}) =>
        (init.method ?? 'GET') === 'GET' ? new Promise<Response>((resolve) => (answerLoad = resolve)) : real(url, init),
      ),
    );
    const load = store().загрузить(true);
    rest.answer = () => ({ status: 200, body: { ok: true } });
    expect(await store().add({ url: own(2).url, thumbUrl: own(2).thumbUrl, width: 1, height: 1 })).toEqual({ ok: true });
    answerLoad(new Response(JSON.stringify(list(own(1))), { status: 200, headers: { 'content-type': 'application/json' } }));
    expect(await load).toBe('не-пришло');
    expect(urls()).toEqual([own(2).url, own(1).url]);
  });

  it('frames: a valid change is applied, anything else reloads at most once per 2 s', async () => {
    await loaded(own(1), own(2));
    store().кадр({ op: 'add', item: own(2) });
    store().кадр({ op: 'remove', url: own(1).url });
    expect(urls()).toEqual([own(2).url]);
    expect(rest.fetches).toEqual([]);

    rest.answer = () => ({ status: 200, body: list(own(3)) });
    store().кадр({ op: 'rename' });
    await vi.advanceTimersByTimeAsync(0);
    store().кадр({});
    store().кадр(null);
    await vi.advanceTimersByTimeAsync(1999);
    expect(rest.fetches).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(rest.fetches).toHaveLength(2);
    expect(urls()).toEqual([own(3).url]);
  });
});
