import { describe, expect, it } from 'vitest';
import { разобратьЦвет, отношениеЯркостей } from '../colours';
import { званияИзПоля } from '../wire/people';
import {
  КОЛЛЕКЦИИ, РАМКИ, ПОДЛОЖКИ, isSubscriptionTenure, вылетРамки, зазорРамки, записатьСтильНика, надеваетСнятое, отказПравкиОблика,
  палитраНика, полосаРамки, разобратьСтильНика, разобратьТемуПрофиля, своиЦветаНика, ступеньСтажа, subscriptionTenure,
  текстТемыПрофиля, толщинаРамки, фонПодложки, фонПрофиляСуществует, вещиПолей,
} from '.';

const DAY = 86_400_000;
const NOW = Date.parse('2026-06-01T12:00:00.000Z');

describe('nick style text', () => {
  it.each([
    ['гротеск:неон:#ff00aa', { шрифт: 'гротеск', эффект: 'неон', палитра: '#ff00aa' }],
    ['обычный:цвет:янтарь', { шрифт: 'обычный', эффект: 'цвет', палитра: 'янтарь' }],
    ['моно:поп:#101010,#ffffff', { шрифт: 'моно', эффект: 'поп', палитра: '#101010,#ffffff' }],
    ['гротеск:неон:#FF00AA', null],
    ['обычный:цвет', null],
    ['шрифт:цвет:янтарь', null],
    ['обычный:цвет:янтарь:лишнее', null],
    [`обычный:цвет:#ff00aa,#ff00aa${' '.repeat(11)}`, null],
  ])('%s', (text, parsed) => expect(разобратьСтильНика(text)).toEqual(parsed));

  it('refuses 41 characters even when the parts are valid', () => {
    const text = 'обычный:градиент:#ff00aa,#00ff00';
    expect(разобратьСтильНика(text)).not.toBeNull();
    expect(разобратьСтильНика(text.padEnd(41, '0'))).toBeNull();
  });

  it('uses one own colour twice and writes only valid records', () => {
    expect(своиЦветаНика('#ff00aa')).toEqual(['#ff00aa', '#ff00aa']);
    expect(записатьСтильНика({ шрифт: 'гротеск', эффект: 'неон', палитра: '#ff00aa' })).toBe('гротеск:неон:#ff00aa');
    expect(() => записатьСтильНика({ шрифт: 'гротеск', эффект: 'неон', палитра: 'ff00aa' })).toThrow('Некорректный стиль ника');
  });
});

describe('name colours by the contrast rule', () => {
  it('lightens #101010 for dark pages to 4.5 and keeps it for light ones', () => {
    const palette = палитраНика('#101010')!;
    expect(palette.имя).toBe('Свои цвета');
    expect(palette.светлая).toEqual(['#101010', '#101010']);
    const dark = palette.тёмная[0];
    expect(dark).not.toBe('#101010');
    expect(отношениеЯркостей(разобратьЦвет(dark)!, [56, 58, 64])).toBeGreaterThanOrEqual(4.5);
    // The smallest share that passes: one step less toward white fails.
    const less = разобратьЦвет(dark)!.map((c) => c - 2);
    expect(отношениеЯркостей(less, [56, 58, 64])).toBeLessThan(4.5);
  });

  it('takes the light pair on a light card and keeps a named palette unchanged without one', () => {
    expect(палитраНика('янтарь')!.тёмная).toEqual(['#ffc46b', '#ff7a3d']);
    const onCard = палитраНика('янтарь', '#f5f5f5')!;
    expect(onCard.тёмная).toEqual(onCard.светлая);
    for (const colour of onCard.светлая) expect(отношениеЯркостей(разобратьЦвет(colour)!, [245, 245, 245])).toBeGreaterThanOrEqual(4.5);
  });
});

describe('profile theme', () => {
  it.each([
    ['theme:#112233,#aabbcc', { верх: '#112233', низ: '#aabbcc' }],
    ['theme:#11223,#aabbcc', null],
    ['theme:#112233,#AABBCC', null],
    ['theme:#112233', null],
  ])('%s', (value, parsed) => expect(разобратьТемуПрофиля(value)).toEqual(parsed));

  it('accepts collections and themes as a background and picks a readable text colour', () => {
    expect('theme:#112233,#aabbcc').toHaveLength(21);
    expect(фонПрофиляСуществует('неон')).toBe(true);
    expect(фонПрофиляСуществует('эфир')).toBe(false);
    expect(текстТемыПрофиля('#ffffff')).toBe('#000000');
    expect(текстТемыПрофиля('#202020')).toBe('#ffffff');
    expect(текстТемыПрофиля('#FFFFFF')).toBe('#ffffff');
  });
});

describe('frames by size', () => {
  it.each([
    [25, 'нет'],
    [26, 'строка'],
    [39, 'строка'],
    [40, 'карточка'],
    [56, 'портрет'],
  ])('size %i draws the %s band', (size, band) => expect(полосаРамки(size)).toBe(band));

  it('gives 26 px a ring of 2 and a gap of 1', () => {
    expect([толщинаРамки(26), зазорРамки(26), вылетРамки(26)]).toEqual([2, 1, 3]);
    expect([толщинаРамки(136), зазорРамки(136)]).toEqual([7, 5]);
  });
});

describe('catalogues', () => {
  it('hold 22 collections and 28 frames and plates, collection plates in the accent', () => {
    expect([КОЛЛЕКЦИИ.length, РАМКИ.length, ПОДЛОЖКИ.length]).toEqual([22, 28, 28]);
    expect(РАМКИ[6]).toMatchObject({ ключ: 'студия', семья: 'объём', арт: 'efir' });
    expect(фонПодложки('студия')).toBe('linear-gradient(90deg, rgba(0, 0, 0, 0), rgba(240, 164, 92, 0.14))');
    expect(фонПодложки('медянка')).toBe('linear-gradient(75deg, rgba(201, 151, 109, 0.30), rgba(99, 185, 168, 0.10))');
    expect(фонПодложки('нет-такой')).toBeNull();
  });
});

describe('titles', () => {
  it('put authenticity first and keep the subscriber mark among three', () =>
    expect(званияИзПоля('подписчик,команда,основатель,подтверждён')).toEqual(['подтверждён', 'основатель', 'подписчик']));
});

describe('tenure', () => {
  it.each([
    [181, null],
    [182, 'Полгода на площадке'],
    [1825, 'Три года на площадке'],
    [1826, 'Пять лет на площадке'],
  ])('an account of %i days', (days, name) => expect(ступеньСтажа(NOW - days * DAY, NOW)?.имя ?? null).toBe(name));

  it('gives no step for a future or unreadable creation time', () => {
    expect(ступеньСтажа(NOW + DAY, NOW)).toBeNull();
    expect(ступеньСтажа('вчера', NOW)).toBeNull();
  });

  it('counts subscription steps and checks tenure records', () => {
    const since = new Date(NOW - 100 * DAY).toISOString();
    const tenure = subscriptionTenure(since, NOW);
    expect(tenure).toEqual({ since, tier: 2, nextAt: new Date(Date.parse(since) + 180 * DAY).toISOString() });
    expect(isSubscriptionTenure(tenure)).toBe(true);
    expect(isSubscriptionTenure({ ...tenure, tier: 3 })).toBe(false);
    expect(isSubscriptionTenure({ ...tenure, since: since.replace('.000Z', 'Z') })).toBe(false);
    expect(subscriptionTenure(NOW + DAY, NOW)).toEqual({ since: null, tier: 0, nextAt: null });
    expect(isSubscriptionTenure({ since: null, tier: 0, nextAt: null })).toBe(true);
    expect(subscriptionTenure(NOW - 3000 * DAY, NOW)).toMatchObject({ tier: 8, nextAt: null });
  });
});

describe('server looks', () => {
  it.each([
    [{ bio: 'Привет' }, 'подписка', null],
    [{ bio: 'Привет' }, 'все', 'guild-look-locked'],
    [{ frame: 'нет-такой' }, 'все', 'unknown-frame'],
    [{ nameStyle: 'обычный:цвет' }, 'подписка', 'unknown-name-style'],
    [{ profileEffect: 'эфир' }, 'подписка', 'unknown-decor'],
    [{}, 'все', null],
  ])('%j at level %s', (look, level, refusal) => expect(отказПравкиОблика(look, level)).toBe(refusal));

  it('names worn items by kind and finds a newly worn withdrawn one', () => {
    expect(вещиПолей({ frame: 'эфир', nameStyle: 'моно:поп:#ff00aa', profileBg: 'theme:#112233,#aabbcc' })).toEqual([
      { вид: 'frame', вещь: 'эфир' },
      { вид: 'nameFont', вещь: 'моно' },
      { вид: 'nameEffect', вещь: 'поп' },
      { вид: 'namePalette', вещь: 'custom' },
      { вид: 'profileBg', вещь: 'custom' },
    ]);
    const withdrawn = (kind: string, item: string) => kind === 'frame' && item === 'эфир';
    expect(надеваетСнятое({ frame: 'эфир' }, { frame: 'эфир' }, withdrawn)).toBeNull();
    expect(надеваетСнятое({ frame: null }, { frame: 'эфир' }, withdrawn)).toEqual({ вид: 'frame', вещь: 'эфир' });
  });
});
