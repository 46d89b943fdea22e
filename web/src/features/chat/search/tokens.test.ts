// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { buildSearchRequest, refusalOf, type RunPlace } from './searchRequest';
import { очиститьИсториюПоиска, историяПоиска, запомнитьПоиск } from './searchHistory';
import { addToken, pendingOperator, type SearchToken } from './tokens';

const token = (вид: SearchToken['вид'], значение: string, подпись = значение): SearchToken => ({ вид, значение, подпись });
const values = (list: SearchToken[]) => list.map((item) => `${item.вид}:${item.значение}`);

describe('adding a token', () => {
  const authors = ['1', '2', '3', '4', '5'].map((id) => token('от', id));
  it.each([
    ['an identical token is ignored', [token('от', '1')], token('от', '1'), ['от:1']],
    ['a one-only kind replaces its earlier token', [token('до', '2026-01-01'), token('от', '1')], token('до', '2026-02-01'), ['от:1', 'до:2026-02-01']],
    ['the whole server replaces the channel tokens', [token('в', 'c1'), token('в', 'c2'), token('от', '1')], token('в', '*'), ['от:1', 'в:*']],
    ['a channel replaces the whole server', [token('в', '*')], token('в', 'c1'), ['в:c1']],
    ['the sixth author is ignored', authors, token('от', '6'), ['от:1', 'от:2', 'от:3', 'от:4', 'от:5']],
  ])('%s', (_, list, added, expected) => {
    expect(values(addToken(list, added))).toEqual(expected);
  });
});

describe('a pending operator', () => {
  it.each([
    ['от:', { words: '', вид: 'от' }],
    ['поход FROM:', { words: 'поход', вид: 'от' }],
    ['слово во время:', { words: 'слово', вид: 'во время' }],
    ['с упоминанием:', { words: '', вид: 'упоминает' }],
    ['привет:', null],
    ['сложно:', null],
    ['вот', null],
  ])('%s', (text, expected) => {
    expect(pendingOperator(text)).toEqual(expected);
  });
});

describe('the search request', () => {
  const channel: RunPlace = { канал: 'c1', сервер: 'g1' };
  const conversation: RunPlace = { канал: 'dm1', сервер: null };
  const built = (текст: string, жетоны: SearchToken[], place = channel, order: 'новые' | 'старые' = 'новые') => {
    const request = buildSearchRequest({ текст, жетоны }, place, order, new Date(2026, 2, 15, 13, 30));
    return 'refused' in request ? { refused: request.refused, params: null } : { path: request.path, params: Object.fromEntries(request.params) };
  };

  it('"ab" is refused, "abc" runs, nothing but a channel is empty; a conversation drops channel tokens', () => {
    expect(built('ab', [])).toEqual({ refused: 'мало букв', params: null });
    expect(built('  abc ', [])).toEqual({ path: '/api/channels/c1/search', params: { q: 'abc' } });
    expect(built('', [token('в', 'c2')])).toEqual({ refused: 'пусто', params: null });
    expect(refusalOf({ текст: '', жетоны: [token('в', '*')] }, conversation)).toBe('пусто');
    expect(built('поход', [token('в', 'c2')], conversation)).toEqual({ path: '/api/channels/dm1/search', params: { q: 'поход' } });
  });

  it('a server scope names its channels, none for the whole server; lists join with commas', () => {
    expect(built('поход', [token('в', 'c2'), token('в', 'c3'), token('от', 'u1'), token('от', 'u2'), token('имеет', 'image')], channel, 'старые')).toEqual({
      path: '/api/guilds/g1/search',
      params: { q: 'поход', from: 'u1,u2', has: 'image', in: 'c2,c3', order: 'asc' },
    });
    expect(built('', [token('в', '*'), token('упоминает', 'everyone'), token('закреплено', 'false')])).toEqual({
      path: '/api/guilds/g1/search',
      params: { mentions: 'everyone', pinned: 'false' },
    });
  });

  it('dates become local midnights: after the latest start, until the earliest end', () => {
    const midnight = (y: number, m: number, d: number) => new Date(y, m - 1, d).toISOString();
    expect(built('', [token('после', '2026-03-01'), token('до', '2026-03-10')]).params).toEqual({ after: midnight(2026, 3, 2), until: midnight(2026, 3, 10) });
    expect(built('', [token('во время', '2026-03-05'), token('до', '2026-03-20')]).params).toEqual({ after: midnight(2026, 3, 5), until: midnight(2026, 3, 6) });
    expect(built('', [token('когда', '7'), token('после', '2026-03-01')]).params).toEqual({ after: midnight(2026, 3, 9) });
    expect(built('', [token('когда', '1')]).params).toEqual({ after: midnight(2026, 3, 15) });
  });
});

describe('search history', () => {
  afterEach(() => localStorage.clear());
  const entry = (текст: string, жетоны: SearchToken[] = []) => ({ текст, жетоны });

  it('keeps five entries per scope, newest first, one per query whatever its case and spacing', () => {
    for (const word of ['один', 'два', 'три', 'четыре', 'пять', 'шесть']) запомнитьПоиск('a1', 'g1', entry(word));
    запомнитьПоиск('a1', 'g1', entry('  ТРИ ', []));
    expect(историяПоиска('a1', 'g1').map((item) => item.текст)).toEqual(['ТРИ', 'шесть', 'пять', 'четыре', 'два']);
    expect(историяПоиска('a2', 'g1')).toEqual([]);
  });

  it('keeps the 20 latest scopes; clearing the last one removes the key', () => {
    for (let n = 0; n < 22; n += 1) запомнитьПоиск('a1', `s${n}`, entry(`слово ${n}`));
    const book = JSON.parse(localStorage.getItem('quoval.search.history.a1')!);
    expect(Object.keys(book)).toHaveLength(20);
    expect(историяПоиска('a1', 's0')).toEqual([]);
    expect(историяПоиска('a1', 's21')).toEqual([entry('слово 21')]);
    for (let n = 2; n < 22; n += 1) очиститьИсториюПоиска('a1', `s${n}`);
    expect(localStorage.getItem('quoval.search.history.a1')).toBeNull();
  });

  it('drops what does not read as an entry', () => {
    localStorage.setItem(
      'quoval.search.history.a1',
      JSON.stringify({ g1: { когда: 1, записи: [{ текст: 'годно', жетоны: [token('от', 'u1'), { вид: 'нечто', значение: 'x', подпись: 'x' }, token('в', '')] }, { текст: 5 }] }, g2: 'мусор' }),
    );
    expect(историяПоиска('a1', 'g1')).toEqual([entry('годно', [token('от', 'u1')])]);
  });
});
