import { describe, expect, it } from 'vitest';
import { guildEventCalendarEntrySchema, guildEventOccurrenceCalendar, type CalendarEntry } from './eventCalendar';
import { guildEventDraftSchema, праваНаСобытиеПоМаске } from './eventDraft';
import { следующееВхождение, вариантыПовтора } from './eventSchedule';
import { guildEventRecurrenceSchema } from '../../shared/wire/guildEventSchedule';

const voiceDraft = {
  kind: 'voice',
  name: '  Игровой вечер ',
  description: 'Строка 1\nСтрока 2',
  privacy: 'guild-only',
  startsAt: '2030-05-01T18:00:00+03:00',
  timeZone: 'Europe/Moscow',
  cover: null,
  recurrence: null,
  channelId: 'v1',
  location: null,
  endsAt: null,
};
const words = (result: { success: boolean; error?: { issues: { message: string }[] } }) => result.error?.issues.map((issue) => issue.message) ?? [];

describe('event drafts', () => {
  it('a voice draft is cleaned: names trimmed, line breaks kept in the description only', () => {
    const draft = guildEventDraftSchema.parse({ ...voiceDraft, name: 'Вечер\nигр ' });
    expect(draft).toMatchObject({ name: 'Вечеригр', description: 'Строка 1\nСтрока 2' });
  });

  it.each([
    [{ name: '   ' }, 'Нужно от 1 до 100 символов.'],
    [{ name: 'я'.repeat(101) }, 'Нужно от 1 до 100 символов.'],
    [{ startsAt: '2030-02-30T18:00:00Z' }, 'Укажите существующую дату и время.'],
    [{ startsAt: '2030-05-01T18:00:00' }, 'Укажите существующую дату и время.'],
    [{ timeZone: 'Марс/Олимп' }, 'Неизвестный часовой пояс.'],
    [{ endsAt: '2030-05-01T18:00:00+03:00' }, 'Конец должен быть позже начала.'],
    [{ recurrence: { frequency: 'daily', weekdays: ['MO', 'MO'], until: null } }, 'Дни не должны повторяться.'],
    [{ recurrence: { frequency: 'weekly', weekday: 'MO', interval: 1, until: '2030-02-29' } }, 'Укажите существующую дату.'],
  ])('a voice draft with %o is refused with "%s"', (change, text) => {
    expect(words(guildEventDraftSchema.safeParse({ ...voiceDraft, ...change }))).toContain(text);
  });

  it('an external event needs a place and an end, and no channel', () => {
    const external = { ...voiceDraft, kind: 'external', channelId: null, location: 'Парк', endsAt: '2030-05-01T20:00:00+03:00' };
    expect(guildEventDraftSchema.safeParse(external).success).toBe(true);
    expect(guildEventDraftSchema.safeParse({ ...external, endsAt: null }).success).toBe(false);
    expect(guildEventDraftSchema.safeParse({ ...external, channelId: 'v1' }).success).toBe(false);
    expect(guildEventDraftSchema.safeParse({ ...voiceDraft, kind: 'stage' }).success).toBe(false);
    expect(guildEventDraftSchema.safeParse({ ...voiceDraft, extra: 1 }).success).toBe(false);
  });
});

describe('event permissions', () => {
  const bit = (n: number) => 2 ** n;
  const VIEW = bit(10);
  const CONNECT = bit(17);
  const CREATE = bit(33);
  const MANAGE = bit(34);

  it.each([
    ['voice', CREATE + VIEW + CONNECT, false, { видит: true, создаёт: true, управляет: false }],
    ['voice', CREATE + VIEW + CONNECT, true, { видит: true, создаёт: true, управляет: true }],
    ['voice', MANAGE + VIEW, false, { видит: true, создаёт: false, управляет: false }],
    ['voice', MANAGE + CONNECT, false, { видит: false, создаёт: false, управляет: false }],
    ['voice', bit(0), false, { видит: true, создаёт: true, управляет: true }],
    ['external', MANAGE, false, { видит: true, создаёт: true, управляет: true }],
    ['external', 0, true, { видит: true, создаёт: false, управляет: false }],
  ])('%s with mask %d (creator %s)', (kind, mask, creator, rights) => {
    expect(праваНаСобытиеПоМаске(mask, kind, creator)).toEqual(rights);
  });
});

describe('occurrences', () => {
  const rule = (value: unknown) => guildEventRecurrenceSchema.parse(value);

  it('the fifth Friday skips months with four; none left before the end date gives null', () => {
    const fifth = rule({ frequency: 'monthly', weekday: 'FR', ordinal: 5, until: null });
    // 29 January 2027 is a fifth Friday; February and March 2027 have four.
    expect(следующееВхождение(fifth, '2027-01-29T12:00:00Z', 'UTC', Date.UTC(2027, 0, 30))).toBe(Date.UTC(2027, 3, 30, 12));
    const never = rule({ frequency: 'monthly', weekday: 'FR', ordinal: 5, until: '2027-03-31' });
    expect(следующееВхождение(never, '2027-01-29T12:00:00Z', 'UTC', Date.UTC(2027, 0, 30))).toBeNull();
  });

  it('a fortnightly Wednesday asked the Monday after lands two weeks after the start', () => {
    const next = следующееВхождение(rule({ frequency: 'weekly', weekday: 'WE', interval: 2, until: null }), '2026-06-03T10:00:00Z', 'UTC', Date.UTC(2026, 5, 8));
    expect(next).toBe(Date.UTC(2026, 5, 17, 10));
  });

  it('occurrences keep the local hour across a clock change', () => {
    const weekly = rule({ frequency: 'weekly', weekday: 'SU', interval: 1, until: null });
    const next = следующееВхождение(weekly, '2026-03-22T19:00:00+01:00', 'Europe/Berlin', Date.parse('2026-03-23T00:00:00Z'));
    expect(new Date(next!).toISOString()).toBe('2026-03-29T17:00:00.000Z');
  });

  it('the editor offers Monday to Friday only for a weekday start', () => {
    const keys = (iso: string) => вариантыПовтора(Date.parse(iso), 'UTC', null).map((choice) => choice.ключ);
    expect(keys('2026-06-03T10:00:00Z')).toEqual(['none', 'weekly:WE:1', 'weekly:WE:2', 'monthly:WE:1', 'yearly:6:3', 'daily:MO,TU,WE,TH,FR']);
    expect(keys('2026-06-06T10:00:00Z')).not.toContain('daily:MO,TU,WE,TH,FR');
  });
});

describe('calendar files', () => {
  const entry: CalendarEntry = {
    eventId: '3F2504E0-4F89-41D3-9A0C-0305E82C3301',
    occurrence: 2,
    revision: 7,
    status: 'scheduled',
    name: 'Турнир; финал, ставки\\нет',
    description: 'Первая строка\nвторая',
    startsAt: '2030-05-01T18:00:00+03:00',
    endsAt: '2030-05-01T19:30:00+03:00',
    location: null,
    url: 'https://quoval.ru/events/g1/e1',
  };
  const now = Date.UTC(2030, 3, 1, 12, 0, 0);

  it('writes the occurrence with escaped texts, UTC times and CR LF endings', () => {
    const file = guildEventOccurrenceCalendar(entry, now);
    expect(file.filename).toBe('event-3f2504e0-4f89-41d3-9a0c-0305e82c3301-2.ics');
    expect(file.mime).toBe('text/calendar;charset=utf-8');
    const lines = file.content.split('\r\n');
    expect(lines.at(-1)).toBe('');
    expect(lines).toEqual(
      expect.arrayContaining([
        'UID:3f2504e0-4f89-41d3-9a0c-0305e82c3301.2@quorin',
        'SEQUENCE:7',
        'DTSTAMP:20300401T120000Z',
        'DTSTART:20300501T150000Z',
        'DTEND:20300501T163000Z',
        'SUMMARY:Турнир\\; финал\\, ставки\\\\нет',
        'DESCRIPTION:Первая строка\\nвторая',
        'STATUS:CONFIRMED',
      ]),
    );
    expect(file.content).not.toContain('LOCATION:');
  });

  it('folds long lines at 75 bytes without splitting a letter', () => {
    const file = guildEventOccurrenceCalendar({ ...entry, description: 'ж'.repeat(200), status: 'canceled' }, now);
    const lines = file.content.split('\r\n').filter((line) => line !== '');
    expect(Math.max(...lines.map((line) => new TextEncoder().encode(line).length))).toBeLessThanOrEqual(75);
    const unfolded = file.content.replace(/\r\n /g, '');
    expect(unfolded).toContain(`DESCRIPTION:${'ж'.repeat(200)}\r\n`);
    expect(unfolded).toContain('STATUS:CANCELLED');
  });

  it.each([
    [{ url: 'http://quoval.ru/e' }, 'Нужна HTTPS-ссылка на событие без учётных данных.'],
    [{ url: 'https://user:pw@quoval.ru/e' }, 'Нужна HTTPS-ссылка на событие без учётных данных.'],
    [{ url: 'https://quoval.ru/a b' }, 'Нужна HTTPS-ссылка на событие без учётных данных.'],
    [{ endsAt: '2030-05-01T18:00:00.500+03:00' }, 'В календаре конец должен быть позже начала с точностью до секунды.'],
  ])('an entry with %o is refused', (change, text) => {
    expect(words(guildEventCalendarEntrySchema.safeParse({ ...entry, ...change }))).toContain(text);
  });

  it.each([
    [Number.NaN, {}, 'guild-event-calendar-clock-invalid'],
    [now, { description: 'ж'.repeat(20_000) }, 'guild-event-calendar-too-large'],
  ])('fails with %s', (clock, change, code) => {
    expect(() => guildEventOccurrenceCalendar({ ...entry, ...change }, clock)).toThrow(code);
  });
});
