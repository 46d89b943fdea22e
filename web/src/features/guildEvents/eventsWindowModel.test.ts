import { describe, expect, it } from 'vitest';
import type { Recurrence } from '../../shared/wire/guildEventSchedule';
import type { GuildEvent } from '../../store/guilds';
import { cardButton } from './cardButton';
import { cancelQuestion, menuItems } from './eventMenu';
import { repeatChoices } from './repeatChoices';
import { END_ORDER_TEXT, PAST_START_TEXT, DRAFT_INVALID_TEXT, newEventDraft, detailErrors, buildEvent, eventDraft } from './wizardDraft';
import { timeChoices, suggestTimes } from './wizardTimes';

const ZONE = 'Europe/Moscow';
const at = (local: string) => Date.parse(`${local}+03:00`);
const event = (fields: Partial<GuildEvent> = {}): GuildEvent => ({
  id: 'e1',
  guildId: 'g1',
  name: 'Сбор',
  startsAt: new Date(at('2026-12-19T18:00')).toISOString(),
  status: 'scheduled',
  revision: 3,
  occurrence: 1,
  kind: 'voice',
  channelId: 'v1',
  location: null,
  description: null,
  cover: null,
  timeZone: ZONE,
  recurrence: null,
  endsAt: null,
  ...fields,
});

describe('the wizard’s times', () => {
  it.each([
    ['2026-12-16T10:20', '2026-12-16', '11:00', '2026-12-16', '12:00'],
    ['2026-12-16T10:00', '2026-12-16', '11:00', '2026-12-16', '12:00'],
    ['2026-12-31T23:20', '2027-01-01', '00:00', '2027-01-01', '01:00'],
    ['2026-12-16T22:59', '2026-12-16', '23:00', '2026-12-17', '00:00'],
  ])('started at %s it proposes %s %s to %s %s', (now, day, time, endDay, endTime) => {
    const draft = newEventDraft(at(now), ZONE, ['v1']);
    expect([draft.день, draft.время, draft.деньКонца, draft.времяКонца, draft.вид, draft.комната]).toEqual([day, time, endDay, endTime, 'voice', 'v1']);
    expect(timeChoices(draft.время)).toContain('11:00');
  });

  it('proposes the next hour in the zone, not the machine’s', () => {
    expect(suggestTimes(Date.parse('2026-12-16T10:20Z'), 'Asia/Kolkata').начало).toEqual({ день: '2026-12-16', время: '16:00' });
  });

  it('offers an off-grid start between its neighbours, and no channel means an event elsewhere', () => {
    const draft = eventDraft(event({ startsAt: new Date(at('2026-12-19T19:07')).toISOString() }), ['v1']);
    const times = timeChoices(draft.время);
    expect(times.slice(times.indexOf('19:00'), times.indexOf('19:00') + 3)).toEqual(['19:00', '19:07', '19:15']);
    expect(newEventDraft(at('2026-12-16T10:20'), ZONE, []).вид).toBe('external');
  });

  it('shows a past start and an external end not after its start at once, but not for a running event', () => {
    const now = at('2026-12-16T10:20');
    const draft = { ...newEventDraft(now, ZONE, []), время: '10:15', деньКонца: '2026-12-16', времяКонца: '10:15' };
    expect(detailErrors(draft, ZONE, now, false)).toEqual({ начало: PAST_START_TEXT, конец: END_ORDER_TEXT });
    expect(detailErrors(draft, ZONE, now, true).начало).toBeNull();
  });
});

describe('the card’s main button', () => {
  const starts = at('2026-12-19T18:00');
  it.each([
    [15, true, 'scheduled', 'voice', 'Начать'],
    [16, true, 'scheduled', 'voice', 'Интересует'],
    [-30, true, 'scheduled', 'voice', 'Начать'],
    [5, false, 'scheduled', 'voice', 'Интересует'],
    [-5, true, 'active', 'voice', 'Присоединиться'],
    [-5, true, 'active', 'external', 'Интересует'],
  ])('%i minutes before, manager %s, %s %s: %s', (minutes, manages, status, kind, button) => {
    expect(cardButton(event({ status, kind }), starts - minutes * 60_000, manages)).toBe(button);
  });
});

describe('repeats when editing', () => {
  const until = '2027-06-30';
  it.each([
    ['every day from a Wednesday', '2026-12-16T18:00', { frequency: 'daily', weekdays: null, until: null }, 'stored'],
    ['a weekend series from a Saturday', '2026-12-19T18:00', { frequency: 'daily', weekdays: ['SA', 'SU'], until: null }, 'stored'],
    ['Tuesday to Saturday from a Saturday', '2026-12-19T18:00', { frequency: 'daily', weekdays: ['TU', 'WE', 'TH', 'FR', 'SA'], until }, 'stored'],
    ['weekdays from a Wednesday', '2026-12-16T18:00', { frequency: 'daily', weekdays: ['MO', 'TU', 'WE', 'TH', 'FR'], until: null }, 'wd'],
    ['every second Saturday with an end day', '2026-12-19T18:00', { frequency: 'weekly', weekday: 'SA', interval: 2, until }, 'w2'],
  ])('%s keeps its rule through a rename', (_, start, rule, code) => {
    const edited = event({ startsAt: new Date(at(start)).toISOString(), recurrence: rule });
    const draft = eventDraft(edited, ['v1']);
    expect(draft.повтор).toBe(code);
    const saved = buildEvent({ ...draft, тема: 'Новое имя' }, ZONE, edited);
    expect(saved.ok && saved.draft.recurrence).toEqual(rule);
    expect(saved.ok && saved.draft.name).toBe('Новое имя');
  });

  it('labels the kept rule as it is now, and drops it once the start leaves its days', () => {
    const rule: Recurrence = { frequency: 'daily', weekdays: ['SA', 'SU'], until: null };
    const edited = event({ recurrence: rule });
    expect(repeatChoices(at('2026-12-19T18:00'), ZONE, rule).at(-1)?.подпись).toBe('По выходным (суббота и воскресенье) (как сейчас)');
    const moved = buildEvent({ ...eventDraft(edited, ['v1']), день: '2026-12-22' }, ZONE, edited);
    expect(moved.ok && moved.draft.recurrence).toBeNull();
  });

  it('a new weekday series moved to a Saturday saves without a rule', () => {
    const draft = { ...newEventDraft(at('2026-12-16T10:20'), ZONE, ['v1']), тема: 'Планёрка', повтор: 'wd' as const };
    const weekday = buildEvent(draft, ZONE, null);
    expect(weekday.ok && weekday.draft.recurrence).toEqual({ frequency: 'daily', weekdays: ['MO', 'TU', 'WE', 'TH', 'FR'], until: null });
    const saturday = buildEvent({ ...draft, день: '2026-12-19' }, ZONE, null);
    expect(saturday.ok && saturday.draft.recurrence).toBeNull();
  });
});

describe('the draft sent', () => {
  it('builds an external event with its end and a voice edit with the event’s own end', () => {
    const external = buildEvent({ ...newEventDraft(at('2026-12-16T10:20'), ZONE, []), тема: ' Пикник ', адрес: ' Парк ', описание: '  ' }, ZONE, null);
    expect(external).toEqual({
      ok: true,
      draft: expect.objectContaining({ kind: 'external', name: 'Пикник', location: 'Парк', description: null, channelId: null, startsAt: '2026-12-16T08:00:00.000Z', endsAt: '2026-12-16T09:00:00.000Z', timeZone: ZONE }),
    });
    const ends = '2026-12-19T17:00:00.000Z';
    const edited = event({ endsAt: ends });
    const voice = buildEvent(eventDraft(edited, ['v2']), ZONE, edited);
    expect(voice.ok && [voice.draft.channelId, voice.draft.endsAt]).toEqual(['v1', ends]);
  });

  it('keeps a running event’s start to the second when it is renamed', () => {
    const startsAt = '2026-12-19T15:00:42.000Z';
    const running = event({ status: 'active', startsAt });
    const saved = buildEvent({ ...eventDraft(running, ['v1']), тема: 'Сбор у костра' }, ZONE, running);
    expect(saved.ok && [saved.draft.startsAt, saved.draft.name]).toEqual([startsAt, 'Сбор у костра']);
  });

  it.each([
    ['a blank name', { тема: '  ' }],
    ['no date', { день: '2026-02-30' }],
    ['a blank place', { вид: 'external', адрес: ' ' }],
  ])('refuses %s with the fields text', (_, change) => {
    const draft = { ...newEventDraft(at('2026-12-16T10:20'), ZONE, ['v1']), тема: 'Сбор', ...change } as ReturnType<typeof newEventDraft>;
    expect(buildEvent(draft, ZONE, null)).toEqual({ ok: false, текст: DRAFT_INVALID_TEXT });
  });
});

describe('the event menu', () => {
  const weekly = { frequency: 'weekly', weekday: 'SA', interval: 1, until: null };
  it.each([
    ['a member on someone’s event', event(), false, false, ['Скачать файл календаря (.ics)', 'Google Календарь', 'Копировать ссылку', 'Пожаловаться на событие']],
    ['a manager on a single event', event(), true, false, ['Скачать файл календаря (.ics)', 'Google Календарь', 'Начать событие', 'Изменить событие', 'Отменить событие', 'Копировать ссылку', 'Пожаловаться на событие']],
    ['the creator on a series', event({ recurrence: weekly }), true, true, ['Скачать файл календаря (.ics)', 'Google Календарь', 'Начать событие', 'Изменить событие', 'Отменить это событие', 'Отменить серию', 'Копировать ссылку']],
    ['a manager on a running event', event({ status: 'active' }), true, true, ['Скачать файл календаря (.ics)', 'Google Календарь', 'Завершить событие', 'Копировать ссылку']],
  ])('%s', (_, shown, manages, isCreator, items) => {
    expect(menuItems(shown, manages, isCreator)).toEqual(items);
  });

  it.each([
    [event({ recurrence: weekly }), 'occurrence', 'Отменить это событие?', 'Отменится только ближайшее событие, следующие в серии останутся.'],
    [event({ recurrence: weekly }), 'series', 'Отменить серию?', '«Сбор» пропадёт из списка у всех. Это действие нельзя отменить.'],
    [event(), 'series', 'Отменить событие?', '«Сбор» пропадёт из списка у всех. Это действие нельзя отменить.'],
  ] as const)('asks before a cancel: %#', (shown, scope, title, text) => {
    expect(cancelQuestion(shown, scope)).toEqual({ заголовок: title, текст: text });
  });
});
