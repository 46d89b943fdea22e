import { describe, expect, it } from 'vitest';
import { distance } from './distance';
import { buildIndex, searchSettings } from './engine';
import { swapLayout } from './layout';
import { normalize } from './normalize';
import type { SearchRecord } from './records';

const rec = (раздел: string, подпись: string, extra: Partial<SearchRecord> = {}): SearchRecord => ({ раздел, подпись, вид: 'настройка', номер: 0, ...extra });
const RECORDS: SearchRecord[] = [
  rec('devices', 'Голос и видео', { вид: 'раздел' }),
  rec('devices', 'Микрофон', { подраздел: 'Устройства' }),
  rec('devices', 'Звук уведомлений', { описание: 'Громкость сигналов' }),
  rec('look', 'Ёлка на фоне'),
  rec('look', 'Café mode'),
  rec('account', 'Пароль', { искать: ['сменить пароль'] }),
];
const index = buildIndex(RECORDS, { devices: 'Голос и видео', look: 'Внешний вид', account: 'Учётная запись' });
const costOf = (query: string, label: string) => searchSettings(index, query).найдено.find((hit) => hit.запись.подпись === label)?.цена;

describe('normalisation', () => {
  it.each([
    ['  Громкость,   ЗВУК!! ', 'громкость звук'],
    ['ёлка', 'елка'],
    ['Ёлка', 'елка'],
    ['Café', 'cafe'],
    ['Straße №5', 'straße 5'],
    ['... ,,, !!!', ''],
    ['e\u0301', 'e'],
  ])('%j → %j', (source, text) => {
    expect(normalize(source).текст).toBe(text);
  });

  it('maps every character to its source offset', () => {
    expect(normalize(' Ab, ёж').карта).toEqual([1, 2, 3, 5, 6]);
  });
});

describe('layout swap and distance', () => {
  it.each([
    ['vbrhjajy', 'микрофон'],
    ['VBRHJAJY', 'микрофон'],
    ['ghbdtn', 'привет'],
    ['руддщ', 'hello'],
    ['123', null],
  ])('%s swaps to %s', (query, swapped) => {
    expect(swapLayout(query)).toBe(swapped);
  });

  it.each([
    ['микрофон', 'микрофон', 2, 0],
    ['микрафон', 'микрофон', 2, 1],
    ['микрофно', 'микрофон', 1, 1],
    ['абвг', 'гвба', 1, 2],
    ['аб', 'абвгд', 2, 3],
  ])('%s against %s with cut-off %i is %i', (a, b, k, value) => {
    expect(distance(a, b, k)).toBe(value);
  });
});

describe('costs', () => {
  it.each([
    ['микрофон', 'Микрофон', -3],
    ['микрафон', 'Микрофон', 4],
    ['микрофн', 'Микрофон', 1],
    ['микро', 'Микрофон', 1 - 3],
    ['громкость', 'Звук уведомлений', 2],
    ['vbrhjajy', 'Микрофон', -3 + 2],
    ['елка', 'Ёлка на фоне', -3],
    ['ёлка', 'Ёлка на фоне', -3],
    ['cafe', 'Café mode', -3],
    ['сменить', 'Пароль', 7],
    ['видео', 'Голос и видео', 1 - 2 - 1],
    ['устройства', 'Микрофон', 3],
  ])('%s finds %s at %i', (query, label, cost) => {
    expect(costOf(query, label)).toBe(cost);
  });

  it('an unmatched query word excludes the record', () => {
    expect(costOf('микрофон пароль', 'Микрофон')).toBeUndefined();
  });

  it.each(['   ', '!!! ,,, ...', '—'])('punctuation alone %j finds nothing and suggests nothing', (query) => {
    expect(searchSettings(index, query)).toEqual({ найдено: [] });
  });
});

describe('results', () => {
  it('a query only the other layout finds names that layout', () => {
    const result = searchSettings(index, 'vbrhjajy');
    expect(result.раскладка).toBe('микрофон');
    expect(result.найдено[0]!.запись.подпись).toBe('Микрофон');
    expect(searchSettings(index, 'микрофон').раскладка).toBeUndefined();
  });

  it('ranks by cost, then by place in the index, and marks the source text', () => {
    const result = searchSettings(index, 'голос');
    expect(result.найдено.map((hit) => [hit.запись.подпись, hit.цена])).toEqual([['Голос и видео', -4], ['Микрофон', 2], ['Звук уведомлений', 3]]);
    expect(result.найдено[0]!.подсветка).toEqual({ подпись: [[0, 5]], подраздел: [], описание: [] });
    expect(searchSettings(index, 'сигн').найдено[0]!.подсветка.описание).toEqual([[10, 14]]);
  });

  it.each([
    ['бароль', 'пароль'],
    ['микрофон бароль', 'микрофон'],
    ['бароль пгрыр', 'пароль'],
    ['zzz', undefined],
  ])('nothing found for %s suggests %s', (query, suggestion) => {
    const result = searchSettings(index, query);
    expect(result.найдено).toEqual([]);
    expect(result.может).toBe(suggestion);
  });
});
