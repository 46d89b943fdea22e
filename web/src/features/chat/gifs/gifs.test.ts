// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FAILURE_TEXT, forgetGifs, gifPage } from './gifClient';
import { gifLocale } from './gifLocale';
import { gifFromItem, masonry, messageGif, newItems, stepInMasonry } from './gifRecords';

const host = 'https://gif-media1.quoval.ru/';
const size = (slug: string, name: string, formats: string[], width = 200, height = 100) =>
  Object.fromEntries(formats.map((format) => [format, { url: `${host}${slug}/${name}.${format}`, width, height }]));

describe('GIF records', () => {
  it('takes each format from its size order and drops an item that lacks one', () => {
    const gif = gifFromItem({ slug: 'a', title: '  кот ', file: { sm: size('a', 'sm', ['mp4', 'jpg', 'webp'], 100, 50), md: size('a', 'md', ['mp4', 'jpg']) } })!;
    expect(gif).toMatchObject({ slug: 'a', title: 'кот', mp4: `${host}a/md.mp4`, jpg: `${host}a/md.jpg`, webp: `${host}a/sm.webp`, width: 200, height: 100 });
    expect(gif.превью).toEqual({ mp4: `${host}a/sm.mp4`, jpg: `${host}a/sm.jpg`, width: 100, height: 50 });
    expect('превью' in messageGif(gif)).toBe(false);
    expect(gifFromItem({ slug: 'b', file: { md: size('b', 'md', ['mp4', 'jpg']) } })).toBeNull();
  });

  it('places tiles in the lower column, the left on ties, and moves by column', () => {
    const { tiles, height } = masonry([
      { width: 100, height: 100 },
      { width: 100, height: 200 },
      { width: 100, height: 50 },
      { width: 0, height: 10 },
    ]);
    expect(tiles.map((tile) => tile.column)).toEqual([0, 1, 0, 0]);
    expect(height).toBeCloseTo(2.58);
    expect(stepInMasonry(tiles, 0, 'ArrowDown')).toBe(2);
    expect(stepInMasonry(tiles, 0, 'ArrowUp')).toBe(-1);
    expect(stepInMasonry(tiles, 3, 'ArrowRight')).toBe(1);
    expect(stepInMasonry(tiles, 1, 'End')).toBe(3);
  });

  it('a further page that repeats shown slugs adds nothing', () => {
    const shown = [gifFromItem({ slug: 'a', file: { md: size('a', 'md', ['mp4', 'jpg', 'webp']) } })!];
    expect(newItems(shown, shown)).toEqual([]);
  });

  it('reads the locale from the language tag', () => {
    expect(gifLocale('ru')).toEqual({ language: 'ru', country: 'RU' });
    expect(gifLocale('en-GB')).toEqual({ language: 'en', country: 'GB' });
    expect(gifLocale('kk')).toEqual({ language: 'kk', country: 'KZ' });
    expect(gifLocale('x')).toEqual({ language: 'ru', country: 'RU' });
    expect(gifLocale('it')).toEqual({ language: 'it', country: 'US' });
  });
});

describe('GIF service requests', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    forgetGifs();
  });
  const access = { key: 'stand-gif-key', customer: 'abcdef01' };
  const locale = { language: 'ru', country: 'RU' };

  it('a fifth request at once is busy; identical ones share the one in flight', async () => {
    const answers: ((response: Response) => void)[] = [];
    const fetcher = vi.fn(() => new Promise<Response>((resolve) => answers.push(resolve)));
    vi.stubGlobal('fetch', fetcher);
    const running = ['а', 'б', 'в', 'г'].map((text) => gifPage(access, text, 1, locale));
    const twin = gifPage(access, 'а', 1, locale);
    expect(await gifPage(access, 'д', 1, locale)).toEqual({ ok: false, почему: 'занято' });
    expect(fetcher).toHaveBeenCalledTimes(4);
    const body = JSON.stringify({ result: true, data: { data: [], current_page: 1, has_next: false } });
    answers.forEach((answer) => answer(new Response(body)));
    expect((await Promise.all([...running, twin])).every((answer) => answer.ok)).toBe(true);
    expect(FAILURE_TEXT.занято).toBe('Предыдущая загрузка ещё завершается. Попробуйте чуть позже.');
  });

  it('maps 429 to the limit and a broken body to silence', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('', { status: 429 })));
    expect(await gifPage(access, 'а', 1, locale)).toEqual({ ok: false, почему: 'предел' });
    vi.stubGlobal('fetch', vi.fn(async () => new Response(new Uint8Array([0xff, 0xfe]))));
    expect(await gifPage(access, 'б', 1, locale)).toEqual({ ok: false, почему: 'молчит' });
  });
});
