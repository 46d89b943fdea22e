import { describe, expect, it } from 'vitest';
import { guildEventRecurrenceSchema } from '../../shared/wire/guildEventSchedule';
import { местноеВМгновение, местныеЧасти, подписьПовтора, следующееВхождение } from './eventSchedule';

describe('guild event schedule', () => {
  const rule = (value: unknown) => guildEventRecurrenceSchema.parse(value);

  it('a yearly 29 February rule next lands in 2028', () => {
    const next = следующееВхождение(rule({ frequency: 'yearly', month: 2, day: 29, until: null }), '2024-02-29T12:00:00Z', 'UTC', Date.UTC(2024, 2, 1));
    expect(new Date(next!).toISOString()).toBe('2028-02-29T12:00:00.000Z');
  });

  it('a fortnightly rule skips the weeks between', () => {
    const next = следующееВхождение(rule({ frequency: 'weekly', weekday: 'MO', interval: 2, until: null }), '2026-06-01T10:00:00Z', 'UTC', Date.UTC(2026, 5, 5));
    expect(new Date(next!).toISOString()).toBe('2026-06-15T10:00:00.000Z');
  });

  it('until on an occurrence day includes it; a day earlier excludes it', () => {
    const start = '2026-06-01T10:00:00Z';
    expect(следующееВхождение(rule({ frequency: 'weekly', weekday: 'MO', interval: 1, until: '2026-06-08' }), start, 'UTC', Date.UTC(2026, 5, 2))).toBe(Date.UTC(2026, 5, 8, 10));
    expect(следующееВхождение(rule({ frequency: 'weekly', weekday: 'MO', interval: 1, until: '2026-06-07' }), start, 'UTC', Date.UTC(2026, 5, 2))).toBeNull();
  });

  it('skipped and repeated wall times pick the later and the earlier instant', () => {
    const spring = местноеВМгновение({ year: 2026, month: 3, day: 29, hour: 2, minute: 30 }, 'Europe/Berlin');
    expect(местныеЧасти(spring, 'Europe/Berlin')).toMatchObject({ hour: 3, minute: 30 });
    const autumn = местноеВМгновение({ year: 2026, month: 10, day: 25, hour: 2, minute: 30 }, 'Europe/Berlin');
    expect(new Date(autumn).toISOString()).toBe('2026-10-25T00:30:00.000Z');
  });

  it.each([
    [{ frequency: 'yearly', month: 4, day: 31, until: null }, 'Такой даты нет в календаре.'],
    [{ frequency: 'daily', weekdays: ['MO', 'WE'], until: null }, 'Выберите один из поддерживаемых наборов дней.'],
  ])('refuses %o', (value, words) => {
    const result = guildEventRecurrenceSchema.safeParse(value);
    expect(result.error?.issues.map((issue) => issue.message)).toContain(words);
  });

  it.each([
    [null, 'Не повторяется'],
    [{ frequency: 'weekly', weekday: 'WE', interval: 2, until: null }, 'Каждую вторую среду'],
    [{ frequency: 'monthly', weekday: 'SU', ordinal: 3, until: null }, 'Ежемесячно в третье воскресенье'],
    [{ frequency: 'yearly', month: 3, day: 8, until: null }, 'Ежегодно 8 марта'],
    [{ frequency: 'daily', weekdays: ['SA', 'SU'], until: null }, 'По выходным (суббота и воскресенье)'],
  ])('labels %o', (value, label) => {
    expect(подписьПовтора(value === null ? null : rule(value))).toBe(label);
  });
});
