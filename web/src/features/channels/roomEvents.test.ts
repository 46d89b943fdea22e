import { describe, expect, it } from 'vitest';
import { можноВНастройкиСервера, можноВРаздел } from '../../shared/settingsSections';
import { permMask } from '../../shared/permissionBits';
import { chipLabel, chipRecheckMs, chipTip, eventsButtonLabel, roomEvent, type RoomEvent } from './roomEvents';

const at = (day: number, hour: number, minute = 0, year = 2026) => new Date(year, 11, day, hour, minute).getTime();
const event = (id: string, startsAt: number, extra: Partial<RoomEvent> = {}): RoomEvent => ({ id, name: `Вечер ${id}`, status: 'scheduled', startsAt: new Date(startsAt).toISOString(), channelId: 'room', ...extra });

describe('a voice room’s event chip', () => {
  const now = at(16, 12);

  it('picks the live event, else the earliest scheduled one within a day, of that room only', () => {
    const later = event('later', at(17, 9));
    const sooner = event('sooner', at(16, 20));
    const tooFar = event('far', at(17, 13));
    expect(roomEvent([later, sooner, tooFar], 'room', now)?.id).toBe('sooner');
    expect(roomEvent([sooner, event('live', at(16, 10), { status: 'active' })], 'room', now)?.id).toBe('live');
    expect(roomEvent([tooFar, event('other', at(16, 13), { channelId: 'hall' })], 'room', now)).toBeNull();
  });

  it.each([
    ['live', event('a', at(16, 10), { status: 'active' }), 'Идёт'],
    ['today', event('a', at(16, 19, 30)), '19:30'],
    ['tomorrow', event('a', at(17, 10)), 'Завтра 10:00'],
    ['later this year', event('a', at(19, 8, 5)), `${new Date(at(19, 8)).toLocaleDateString('ru-RU', { weekday: 'short', day: 'numeric', month: 'short' })} в 08:05`],
    ['next year', event('a', at(2, 8, 5, 2027)), `${new Date(at(2, 8, 0, 2027)).toLocaleDateString('ru-RU', { weekday: 'short', day: 'numeric', month: 'short', year: 'numeric' })} в 08:05`],
  ])('reads %s', (_case, item, label) => {
    expect(chipLabel(item, now)).toBe(label);
  });

  it('an event tomorrow at 10:00 reads «Завтра» until midnight and only the time after it', () => {
    const tomorrow = event('a', at(17, 10));
    expect(chipLabel(tomorrow, at(16, 23, 59))).toBe('Завтра 10:00');
    expect(chipLabel(tomorrow, at(17, 0, 0))).toBe('10:00');
  });

  it('names the event in its tip', () => {
    expect(chipTip(event('a', at(16, 10), { status: 'active' }), now)).toBe('Событие «Вечер a» идёт сейчас');
    expect(chipTip(event('a', at(16, 19, 30)), now)).toMatch(/^Событие «Вечер a» — .+ в 19:30$/);
  });

  it('looks again when a start comes within a day, or at midnight while one is within a day', () => {
    expect(chipRecheckMs([event('a', at(18, 15))], 'room', now)).toBe(at(17, 15) - now + 50);
    expect(chipRecheckMs([event('a', at(17, 10))], 'room', now)).toBe(at(17, 0) - now + 50);
    expect(chipRecheckMs([event('a', at(17, 10), { status: 'active' }), event('b', at(1, 1, 0, 2027), { channelId: 'hall' })], 'room', now)).toBeNull();
    expect(chipRecheckMs([event('a', at(1, 1, 0, 2028))], 'room', now)).toBe(2 ** 31 - 1);
  });
});

describe('the events button', () => {
  it.each([
    [[], 'Мероприятия', null],
    [[event('a', 0)], '1 мероприятие', null],
    [[event('a', 0), event('b', 0), event('c', 0)], '3 мероприятия', null],
    [Array.from({ length: 5 }, (_, index) => event(String(index), 0)), '5 мероприятий', null],
    [[event('a', 0), event('b', 0, { status: 'active' })], 'Вечер b', 'b'],
  ])('%# reads %s', (events, label, live) => {
    const words = eventsButtonLabel(events as RoomEvent[]);
    expect(words.label).toBe(label);
    expect(words.live?.id ?? null).toBe(live);
  });
});

describe('server settings sections', () => {
  it('open by any listed bit; the entry is offered when any section opens', () => {
    expect(можноВНастройкиСервера(permMask('VIEW_AUDIT_LOG'))).toBe(true);
    expect(можноВНастройкиСервера(permMask('VIEW_AUDIT_LOG'), ['audit'])).toBe(false);
    expect(можноВРаздел(permMask('MANAGE_APPEARANCE'), 'overview')).toBe(false);
    expect(можноВРаздел(permMask('MANAGE_APPEARANCE'), 'profile')).toBe(true);
    expect(можноВРаздел(permMask('ADMIN'), 'requests')).toBe(true);
    expect(можноВНастройкиСервера(permMask('SEND_MESSAGES', 'CONNECT'))).toBe(false);
  });
});
