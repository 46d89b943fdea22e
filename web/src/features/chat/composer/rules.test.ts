import { describe, expect, it } from 'vitest';
import { completionRows, insertionOf, type CompletionSource } from './completion';
import { completionAt, counterOf, maySend, mentionsToSend, placeholderOf, sendTip, slowSecondsLeft } from './rules';

describe('counter and send', () => {
  it.each([
    [3800, null],
    [3801, { text: 'осталось 199', over: false }],
    [4000, { text: 'осталось 0', over: false }],
    [4003, { text: 'лишних 3', over: true }],
  ])('%i characters of 4000 show %o', (length, expected) => {
    expect(counterOf(length, 4000)).toEqual(expected);
  });

  const base = { draft: 'привет', staged: 0, tiles: 0, readOnly: false, timedOut: false, slowWait: false, limit: 10 };
  it.each([
    ['text', {}, true],
    ['only spaces', { draft: '   ' }, false],
    ['attachments without text', { draft: '', staged: 1 }, true],
    ['files on their way', { draft: '', tiles: 1 }, true],
    ['over the limit', { draft: 'x'.repeat(11) }, false],
    ['over the limit while files upload', { draft: 'x'.repeat(11), tiles: 1 }, false],
    ['read-only', { readOnly: true }, false],
    ['timed out', { timedOut: true }, false],
    ['slow wait', { slowWait: true, tiles: 1 }, false],
  ])('%s: send %s', (_, change, expected) => {
    expect(maySend({ ...base, ...change })).toBe(expected);
  });

  it('the tip gives the excess over the limit', () => {
    expect(sendTip({ draft: 'x'.repeat(13), limit: 10 })).toBe('Слишком длинно: лишних 3');
    expect(sendTip({ draft: 'x', limit: 10 })).toBe('Отправить');
  });
});

describe('completion trigger', () => {
  it.each([
    ['@', { start: 0, query: '', sigil: '@' }],
    ['привет @ан', { start: 7, query: 'ан', sigil: '@' }],
    ['(@ан', { start: 1, query: 'ан', sigil: '@' }],
    ['[#об', { start: 1, query: 'об', sigil: '#' }],
    ['a@b', null],
    ['почта@', null],
    ['@ан на', null],
    ['#общий чат', { start: 0, query: 'общий чат', sigil: '#' }],
    [`@${'я'.repeat(33)}`, null],
  ])('%s', (text, expected) => {
    expect(completionAt(text, true)).toEqual(expected);
  });

  it('channels complete only with a channel look-up', () => {
    expect(completionAt('#об', false)).toBeNull();
  });
});

describe('mentions sent', () => {
  const picked = [
    { id: 'u1', name: 'Анна' },
    { id: 'u2', name: 'Борис' },
    { id: 'me', name: 'Я' },
  ];
  it.each([
    ['@Анна и @Борис', null, true, ['u1', 'u2']],
    ['@Аннушка', null, true, []],
    ['@Анна @Анна', { authorId: 'u3' }, true, ['u1', 'u3']],
    ['текст', { authorId: 'u3' }, false, []],
    ['@Я сам', { authorId: 'me' }, true, []],
    ['@Борис', { authorId: 'u2' }, true, ['u2']],
  ])('%s with reply %o (ping %s) sends %o', (text, reply, ping, expected) => {
    expect(mentionsToSend(picked, text, 'me', reply, ping)).toEqual(expected);
  });
});

describe('words of the composer', () => {
  it('the wait rounds up to whole seconds', () => {
    expect(slowSecondsLeft(10_001, 0)).toBe(11);
    expect(slowSecondsLeft(5_000, 9_000)).toBe(0);
    expect(slowSecondsLeft(undefined, 0)).toBe(0);
  });

  const state = { timedOutUntil: null, readOnly: false, slowLeft: 0, staged: false, narrow: false, thread: false, directName: null, channelName: 'общий' };
  it.each([
    [{}, 'Написать в #общий'],
    [{ directName: 'Анна' }, 'Написать Анна'],
    [{ thread: true }, 'Написать в ветку'],
    [{ narrow: true }, 'Сообщение'],
    [{ staged: true }, 'Подпись (необязательно)'],
    [{ slowLeft: 5 }, 'Медленный режим — ещё 5 с'],
    [{ slowLeft: 5, narrow: true }, 'Подождите 5 с'],
    [{ readOnly: true, slowLeft: 5 }, 'В этом канале можно только читать'],
    [{ timedOutUntil: '18:30', readOnly: true }, 'Вы в тайм-ауте — писать можно с 18:30'],
  ])('placeholder for %o', (change, text) => {
    expect(placeholderOf({ ...state, ...change })).toBe(text);
  });
});

describe('completion rows', () => {
  const person = (id: string, name: string, account = '') => ({ id, name, recordName: name, account, avatar: null, bot: false });
  const source: CompletionSource = {
    channels: [
      { id: 'c1', name: 'общий', type: 'text', categoryId: 'k1' },
      { id: 'c2', name: 'общий', type: 'text', categoryId: null },
      { id: 'c3', name: 'голос', type: 'voice' },
    ],
    categories: new Map([['k1', 'Разговоры']]),
    roles: [
      { id: 'r1', name: 'модеры', color: '#f00', mentionable: true },
      { id: 'r2', name: 'админы', color: null },
    ],
    members: [person('u1', 'Анна'), person('u2', 'Борис', 'boris'), person('me', 'Я')],
    authors: [{ id: 'u2', name: 'Борис' }, { id: 'u9', name: 'Гость' }, { id: 'me', name: 'Я' }],
    selfId: 'me',
    mayMentionEveryone: false,
  };
  const names = (rows: ReturnType<typeof completionRows>) => rows.map((row) => (row.kind === 'everyone' ? 'everyone' : `${row.kind}:${row.name}`));

  it('people by score then recency, then everyone, then roles', () => {
    expect(names(completionRows('@', '', source))).toEqual(['user:Гость', 'user:Борис', 'user:Анна', 'role:модеры']);
    expect(names(completionRows('@', 'bor', source))).toEqual(['user:Борис']);
    expect(names(completionRows('@', '', { ...source, mayMentionEveryone: true }))).toEqual(['user:Гость', 'user:Борис', 'user:Анна', 'everyone', 'role:модеры', 'role:админы']);
    expect(names(completionRows('@', 'ev', { ...source, mayMentionEveryone: true }))).toEqual(['everyone']);
  });

  it('channels of a shared name show their section and are inserted by id', () => {
    const rows = completionRows('#', 'общ', source);
    expect(rows.map((row) => (row.kind === 'channel' ? row.category : null))).toEqual(['Разговоры', 'без раздела']);
    expect(insertionOf(rows[0])).toBe('<#c1> ');
    expect(insertionOf(completionRows('#', 'гол', source)[0])).toBe('#голос ');
    expect(insertionOf({ kind: 'everyone' })).toBe('@everyone ');
  });
});
