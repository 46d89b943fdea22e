// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { rest, setupRestStub } from '../core/restStubForTests';
import { deleteSticker, uploadStickerImage, editSticker, createSticker } from './stickerChanges';
import { useStickerLibraries } from './stickerLibraries';
import { stickerFits } from './stickerPicks';
import { parseLibrary, parseOwnStickers } from './stickerProjection';

setupRestStub();

const sticker = (id: string, guildId = 'g1', extra: Record<string, unknown> = {}) => ({
  id,
  guildId,
  name: 'Кот',
  description: '',
  tags: 'ёлка',
  emoji: '😺',
  url: `/uploads/${'a'.repeat(32)}.webp`,
  width: 160,
  height: 160,
  animated: false,
  createdBy: null,
  createdAt: `2026-01-0${id.slice(-1)}T00:00:00Z`,
  ...extra,
});
const library = (...stickers: ReturnType<typeof sticker>[]) => ({ stickers, max: 5, enabled: true });
const store = () => useStickerLibraries.getState();
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => store().reset());

describe('sticker library loads', () => {
  it('asks during a load share one follow-up', async () => {
    rest.answer = () => ({ status: 200, body: library(sticker('s1')) });
    const results = await Promise.all([store().загрузить('g1'), store().загрузить('g1', true), store().загрузить('g1', true)]);
    expect(results).toEqual(['есть', 'есть', 'есть']);
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/guilds/g1/stickers', '/api/guilds/g1/stickers']);
    expect(await store().загрузить('g1')).toBe('есть');
    expect(rest.fetches).toHaveLength(2);
  });

  it('403 drops a known library', async () => {
    rest.answer = () => ({ status: 200, body: library(sticker('s1')) });
    await store().загрузить('g1');
    rest.answer = () => ({ status: 403, body: { error: 'forbidden' } });
    expect(await store().загрузить('g1', true)).toBe('нет-доступа');
    expect(store().библиотеки.g1).toBeUndefined();
  });

  it.each([
    { name: 'a sticker of another server', body: library(sticker('s1', 'g2')) },
    { name: 'a sticker id twice', body: library(sticker('s1'), sticker('s1')) },
    { name: 'a name that cleaning changes', body: library(sticker('s1', 'g1', { name: ' Кот ' })) },
    { name: 'an extra key in the library', body: { ...library(sticker('s1')), extra: 1 } },
  ])('a failed answer keeps the old library: $name', async ({ body }) => {
    rest.answer = () => ({ status: 200, body: library(sticker('s1')) });
    await store().загрузить('g1');
    rest.answer = () => ({ status: 200, body });
    expect(await store().загрузить('g1', true)).toBe('не-пришло');
    expect(store().библиотеки.g1.stickers.map((item) => item.id)).toEqual(['s1']);
  });

  it('a load overtaken by a change is not taken; the change reloads', async () => {
    let answers = 0;
    rest.answer = () => ({ status: 200, body: library(sticker(answers++ === 0 ? 's1' : 's2')) });
    const first = store().загрузить('g1');
    store().changed('g1');
    expect(await first).toBe('не-пришло');
    await flush();
    expect(store().библиотеки.g1.stickers.map((item) => item.id)).toEqual(['s2']);
  });

  it('a frame reloads a known library no sooner than 2 s after its last load', async () => {
    rest.answer = () => ({ status: 200, body: library(sticker('s1')) });
    await store().загрузить('g1');
    store().кадр('g1');
    store().кадр('g9');
    await vi.advanceTimersByTimeAsync(1999);
    expect(rest.fetches).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(rest.fetches.map((call) => call.url)).toEqual(['/api/guilds/g1/stickers', '/api/guilds/g1/stickers']);
  });

  it('the own set waits 6 s between reads unless asked again', async () => {
    rest.answer = () => ({ status: 200, body: { guilds: [{ guildId: 'g1', guildName: 'Сервер', icon: null, stickers: [sticker('s1')] }], external: true } });
    expect(await store().загрузитьВсеМои()).toBe('есть');
    expect(store().внешние).toBe(true);
    store().кадр('g1');
    expect(store().всеМои).toBeNull();
    await vi.advanceTimersByTimeAsync(5000);
    expect(rest.fetches).toHaveLength(1);
    expect(await store().загрузитьВсеМои(undefined, 'повтор')).toBe('есть');
    expect(rest.fetches).toHaveLength(2);
  });

  it('a lower server level freezes the newest stickers beyond its ceiling', async () => {
    const six = ['s1', 's2', 's3', 's4', 's5', 's6'].map((id) => ({ ...sticker(id), frozen: id === 's1' }));
    store().положить('g1', { stickers: six, max: 120, enabled: true });
    store().ступень('g1', 'без буста');
    expect(store().библиотеки.g1.stickers.filter((item) => item.frozen).map((item) => item.id)).toEqual(['s6']);
  });
});

describe('sticker catalogues', () => {
  it('a user catalogue listing one sticker under two servers is rejected whole', () => {
    const guild = (guildId: string) => ({ guildId, guildName: 'С', icon: null, stickers: [sticker('s1', 'g1')] });
    expect(parseOwnStickers({ guilds: [guild('g1'), guild('g2')], external: true })).toBeNull();
    expect(parseOwnStickers({ guilds: [guild('g1')], external: false })).toBeNull();
    expect(parseOwnStickers({ guilds: [guild('g1')], external: true })?.guilds).toHaveLength(1);
  });

  it('a library over the most generous server ceiling is refused', () => {
    const many = Array.from({ length: 121 }, (_, n) => sticker(`s${n}`));
    expect(parseLibrary(library(...many), 'g1')).toBeNull();
  });
});

describe('sticker changes', () => {
  it.each([
    { name: 'a deleted sticker that is already gone', answer: { status: 404, body: { error: 'not-found' } }, result: { ok: true } },
    { name: 'no answer', answer: { status: 0 }, result: { ok: false, текст: 'Связь оборвалась. Результат не подтверждён — обновите список.' } },
    { name: 'a server failure', answer: { status: 500 }, result: { ok: false, текст: 'Связь оборвалась. Результат не подтверждён — обновите список.' } },
    { name: 'a refusal', answer: { status: 403, body: { error: 'forbidden' } }, result: { ok: false, текст: 'Не хватает прав.' } },
  ])('$name', async ({ answer, result }) => {
    rest.answer = () => answer;
    expect(await deleteSticker('g1', 's1')).toEqual(result);
    expect(rest.fetches[0]).toMatchObject({ method: 'DELETE', url: '/api/guilds/g1/stickers/s1' });
  });

  it('a change that went through reloads the library', async () => {
    rest.answer = (url) => ({ status: 200, body: url.endsWith('/stickers') ? library(sticker('s1')) : { sticker: sticker('s1', 'g1', { name: 'Пёс' }) } });
    expect(await editSticker('g1', 's1', { name: 'Пёс' })).toEqual({ ok: true });
    await flush();
    expect(rest.fetches.map((call) => `${call.method} ${call.url}`)).toEqual(['PATCH /api/guilds/g1/stickers/s1', 'GET /api/guilds/g1/stickers']);
    expect(rest.fetches[0].body).toEqual({ name: 'Пёс' });
  });

  it.each([
    ['no sticker', () => editSticker('g1', 's1', { name: 'Пёс' }), {}],
    ['another sticker', () => editSticker('g1', 's1', { name: 'Пёс' }), { sticker: sticker('s2') }],
    ["another server's sticker", () => createSticker('g1', { name: 'Пёс', emoji: '😺', url: `/uploads/${'a'.repeat(32)}.webp` }), { sticker: sticker('s1', 'g2') }],
  ])('an answer with %s is no confirmation and changes nothing', async (_name, change, body) => {
    rest.answer = () => ({ status: 200, body });
    expect(await change()).toEqual({ ok: false, текст: 'Сервер ответил непонятно. Обновите список.' });
    await flush();
    expect(rest.fetches).toHaveLength(1);
  });

  it('bad fields are refused before any request', async () => {
    expect(await createSticker('g1', { name: 'К', emoji: '😺', url: `/uploads/${'a'.repeat(32)}.webp` })).toEqual({ ok: false, текст: 'имя: от 2 до 30 символов' });
    expect(await editSticker('g1', 's1', { description: 'о' })).toEqual({ ok: false, текст: 'описание: пустое или от 2 до 100 символов' });
    expect(rest.fetches).toEqual([]);
  });

  it.each([
    { answer: { status: 200, body: { url: `/uploads/${'b'.repeat(32)}.png` } }, result: { ok: true, url: `/uploads/${'b'.repeat(32)}.png` } },
    { answer: { status: 200, body: { url: '/m/x.webp' } }, result: { ok: false, текст: 'Не получилось загрузить картинку — попробуйте ещё раз.' } },
    { answer: { status: 422, body: { error: 'sticker-invalid', причина: 'dimensions' } }, result: { ok: false, текст: 'Анимированный PNG должен быть не больше 320×320 точек — уменьшите его.' } },
    { answer: { status: 400, body: { error: 'not-image' } }, result: { ok: false, текст: 'Это не картинка. Подойдут PNG, JPEG, GIF и WebP.' } },
  ])('a sticker picture answered $answer.status', async ({ answer, result }) => {
    rest.answer = () => answer;
    expect(await uploadStickerImage(new Blob(['x']))).toEqual(result);
    expect(rest.fetches[0]).toMatchObject({ method: 'POST', url: '/api/upload?для=стикер' });
  });
});

describe('sticker search', () => {
  it.each([
    { query: '', match: true },
    { query: '😺', match: true },
    { query: 'КО', match: true },
    { query: 'елк', match: true },
    { query: 'пёс', match: false },
  ])('"$query" matches: $match', ({ query, match }) => {
    expect(stickerFits(sticker('s1'), query)).toBe(match);
  });
});
