import { describe, expect, it } from 'vitest';
import type { Message } from '../../../store';
import { continuesGroup, firstUnreadIndex, makeRecord, unreadCountFrom } from './rowRecords';
import { bulkDeleteTitle, sincePhrase, unreadBarText } from './unreadBar';
import { calibrate, freshCalibration, pinnedAfterScroll, rowsFilling, rowsToDraw, SMALLEST_ROW_PX, unreadLinePlace, type Calibration } from './scrollRules';
import { SELECTION_MAX, selectRange, toggleOne } from './selection';
import { onlyNewerAtEnd } from './newerAtEnd';

const ME = 'me';
let counter = 0;
const msg = (at: string, extra: Partial<Message> = {}): Message => ({
  id: String((counter += 1)),
  channelId: 'c',
  authorId: 'a',
  authorName: 'Аня',
  content: 'текст',
  createdAt: new Date(at).toISOString(),
  attachments: [],
  reactions: [],
  replyTo: null,
  ...extra,
});
const reader = { me: ME, roleIds: new Set(['r1']) };

describe('grouping', () => {
  it.each([
    ['same author a minute later', {}, '2026-12-10T12:01:00', true],
    ['another author', { authorId: 'b' }, '2026-12-10T12:01:00', false],
    ['five minutes later', {}, '2026-12-10T12:05:00', false],
    ['with reactions', { reactions: [{ emoji: '👍', count: 1 }] }, '2026-12-10T12:01:00', false],
    ['a reply', { replyTo: { id: '1' } }, '2026-12-10T12:01:00', false],
    ['a system line', { kind: 'member:join' }, '2026-12-10T12:01:00', false],
    ['through a bot interaction', { bot: { via: { command: 'x' } } as unknown as Message['bot'] }, '2026-12-10T12:01:00', false],
  ])('%s', (_, extra, at, grouped) => {
    const previous = msg('2026-12-10T12:00:00');
    expect(continuesGroup(msg(at, extra as Partial<Message>), previous)).toBe(grouped);
  });

  it('4 min 59 s across midnight is not grouped and starts a new day', () => {
    const previous = msg('2026-12-10T23:58:00');
    const next = msg('2026-12-11T00:02:59');
    const record = makeRecord(next, previous, false, false, reader);
    expect(record.grouped).toBe(false);
    expect(record.sameDay).toBe(false);
    expect(record.dayLabel).toBe('11 декабря');
  });

  it('the first unread message never continues a group', () => {
    const previous = msg('2026-12-10T12:00:00');
    expect(makeRecord(msg('2026-12-10T12:01:00'), previous, true, false, reader).grouped).toBe(false);
  });

  it('mentions of the user, everyone and own roles mark the row; own messages never do', () => {
    const at = '2026-12-10T12:00:00';
    expect(['me', 'everyone', 'role:r1'].map((entry) => makeRecord(msg(at, { mentions: [entry] }), undefined, false, false, reader).iMentioned)).toEqual([true, true, true]);
    expect(makeRecord(msg(at, { mentions: ['role:r2'] }), undefined, false, false, reader).iMentioned).toBe(false);
    expect(makeRecord(msg(at, { mentions: ['me'], authorId: ME }), undefined, false, false, reader).iMentioned).toBe(false);
  });
});

describe('first unread', () => {
  const baseline = Date.parse('2026-12-10T12:00:00');
  const feed = [
    msg('2026-12-10T11:59:00'),
    msg('2026-12-10T12:01:00', { authorId: ME }),
    msg('2026-12-10T12:02:00', { kind: 'member:join' }),
    msg('2026-12-10T12:03:00', { kind: 'call:missed', mentions: [ME] }),
    msg('2026-12-10T12:04:00'),
  ];
  it('skips own and system messages but counts a call this user missed', () => {
    expect(firstUnreadIndex(feed, baseline, ME)).toBe(3);
    expect(unreadCountFrom(feed, 3, ME)).toBe(2);
    expect(firstUnreadIndex(feed, null, ME)).toBe(-1);
  });
});

describe('unread bar texts', () => {
  const now = new Date(2026, 11, 16, 15, 0).getTime();
  it.each([
    [1, '1 новое сообщение'],
    [3, '3 новых сообщения'],
    [5, '5 новых сообщений'],
    [11, '11 новых сообщений'],
    [22, '22 новых сообщения'],
  ])('%i', (count, text) => expect(unreadBarText(count, { mark: now - 1, oldestAt: now - 2, whole: false, firstUnreadAt: now }, now).short).toBe(text));

  it('a window short of the mark gives "+" and the mark time', () => {
    const mark = new Date(2026, 11, 15, 9, 5).getTime();
    const window = { mark, oldestAt: mark + 60_000, whole: false, firstUnreadAt: mark + 60_000 };
    expect(unreadBarText(50, window, now)).toEqual({ short: '50+ новых сообщений', long: '50+ новых сообщений с 09:05 вчера' });
    expect(unreadBarText(50, { ...window, whole: true }, now).short).toBe('50 новых сообщений');
  });

  it('a channel never read names the first unread message, not the epoch', () => {
    const first = new Date(2026, 11, 16, 8, 30).getTime();
    const text = unreadBarText(50, { mark: 0, oldestAt: first, whole: false, firstUnreadAt: first }, now);
    expect(text).toEqual({ short: '50 новых сообщений', long: '50 новых сообщений с 08:30' });
  });

  it.each([
    [new Date(2026, 11, 16, 8, 30), 'с 08:30'],
    [new Date(2026, 11, 3, 14, 5), 'с 14:05 3 декабря'],
    [new Date(2025, 4, 9, 7, 0), 'с 07:00 9 мая 2025 г.'],
  ])('since %s', (at, text) => expect(sincePhrase(at.getTime(), now)).toBe(text));

  it.each([
    [1, 'Удалить 1 сообщение?'],
    [3, 'Удалить 3 сообщения?'],
    [12, 'Удалить 12 сообщений?'],
  ])('bulk delete title for %i', (count, title) => expect(bulkDeleteTitle(count)).toBe(title));
});

describe('scroll rules', () => {
  it.each([
    [{ detached: true, pinned: true, distance: 0, top: 10, previousTop: 0 }, false],
    [{ detached: false, pinned: true, distance: 80, top: 10, previousTop: 0 }, false],
    [{ detached: false, pinned: true, distance: 1, top: 10, previousTop: 20 }, true],
    [{ detached: false, pinned: true, distance: 2, top: 10, previousTop: 20 }, false],
    [{ detached: false, pinned: false, distance: 40, top: 30, previousTop: 20 }, true],
    [{ detached: false, pinned: false, distance: 40, top: 20, previousTop: 20 }, false],
  ])('stick decision %#', (input, pinned) => expect(pinnedAfterScroll(input)).toBe(pinned));

  it('places the unread line above, on or below the viewport', () => {
    expect([unreadLinePlace(0, 10, 500), unreadLinePlace(5, 10, 500), unreadLinePlace(510, 10, 500)]).toEqual(['выше', 'на-экране', 'ниже']);
  });

  it('calibration adopts a median seen twice and ignores unusable heights', () => {
    let state: Calibration = freshCalibration();
    state = calibrate(state, [NaN, 0, -3, 40, 44]);
    expect(state.median).toBeNull();
    state = calibrate(state, [40, 44, 44, 48, 52]);
    expect(state).toMatchObject({ estimate: 64, median: 44, done: false });
    state = calibrate(state, [44, 44, 44, 30, 90]);
    expect(state).toMatchObject({ estimate: 44, done: true });
  });

  it.each([
    ['a range with its overscan, inside the list', { startIndex: 40, endIndex: 44, overscan: 2, count: 100 }, null, [38, 39, 40, 41, 42, 43, 44, 45, 46]],
    ['a range at the list edges', { startIndex: 0, endIndex: 3, overscan: 2, count: 5 }, null, [0, 1, 2, 3, 4]],
    ['a followed end: the last rows and the overscan above them', { startIndex: 40, endIndex: 44, overscan: 2, count: 100 }, 3, [95, 96, 97, 98, 99]],
    ['a followed end of a short list', { startIndex: 0, endIndex: 9, overscan: 2, count: 4 }, 20, [0, 1, 2, 3]],
    ['an empty list', { startIndex: 0, endIndex: 0, overscan: 2, count: 0 }, 5, []],
  ])('rows to draw: %s', (_, range, endRows, rows) => expect(rowsToDraw(range, endRows)).toEqual(rows));

  it('the rows filling a viewport count at the smallest measured height, or a one-line row’s', () => {
    expect(rowsFilling(500, [{ size: 0 }, { size: 64 }, { size: 20 }, { size: 90 }])).toBe(26);
    expect(rowsFilling(500, [{ size: 64 }])).toBe(Math.ceil(500 / SMALLEST_ROW_PX) + 1);
    expect(rowsFilling(500, [])).toBe(Math.ceil(500 / SMALLEST_ROW_PX) + 1);
  });

  it('calibration stops after eight near medians', () => {
    let state = freshCalibration();
    for (let round = 0; round < 8; round += 1) state = calibrate(state, [62, 63, 64, 65, 66]);
    expect(state).toMatchObject({ estimate: 64, done: true, streak: 8 });
  });
});

describe('selection', () => {
  const ids = Array.from({ length: 150 }, (_, index) => `m${index}`);
  it('a Shift range of 150 stops at the limit', () => {
    const first = toggleOne({ ids: [], last: null }, 'm0')!;
    const range = selectRange(first, 'm149', ids);
    expect(range.ids).toHaveLength(SELECTION_MAX);
    expect(toggleOne(range, 'm120')).toBeNull();
    expect(toggleOne(range, 'm5')?.ids).toHaveLength(SELECTION_MAX - 1);
  });
});

describe('rows drawn later', () => {
  const row = (id: string) => msg('2026-01-01T10:00:00Z', { id });
  const shown = ['100', '101', '102'].map(row);
  it.each([
    ['newer messages after the end', ['100', '101', '102', '103', '104'], true],
    ['newer messages with older ones trimmed from the start', ['102', '103', '1000'], true],
    ['a whole new screen after the end', ['900', '901'], true],
    ['the same rows changed', ['100', '101', '102'], false],
    ['a page prepended', ['99', '100', '101', '102'], false],
    ['a window moved back for a jump', ['10', '11', '12'], false],
    ['an own pending row at the end', ['100', '101', '102', 'pending-1'], false],
    ['an empty feed', [], false],
  ])('%s', (_, next, later) => expect(onlyNewerAtEnd(shown, next.map(row))).toBe(later));

  it('a pending row shown last is replaced at once', () => {
    expect(onlyNewerAtEnd([...shown, row('pending-1')], [...shown, row('103')])).toBe(false);
  });
});
