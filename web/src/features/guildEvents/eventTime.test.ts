import { describe, expect, it } from 'vitest';
import { eventTimeLabel } from './eventTime';

const local = (y: number, m: number, d: number, h: number, min: number) => new Date(y, m - 1, d, h, min).getTime();
const at = (instant: number) => new Date(instant).toISOString();

describe('the card’s time words', () => {
  const now = local(2026, 12, 19, 23, 50);
  it.each([
    ['a running event', { status: 'active', startsAt: at(local(2026, 12, 18, 9, 0)) }, 'Идёт сейчас'],
    ['later today', { status: 'scheduled', startsAt: at(local(2026, 12, 19, 23, 55)) }, 'Сегодня в 23:55'],
    ['just after midnight', { status: 'scheduled', startsAt: at(local(2026, 12, 20, 0, 5)) }, 'Завтра в 00:05'],
  ])('%s', (_, event, label) => {
    expect(eventTimeLabel(event, now)).toBe(label);
  });

  it('names the day of a later start, and its year only when it is not this one', () => {
    const thisYear = eventTimeLabel({ status: 'scheduled', startsAt: at(local(2026, 12, 26, 18, 0)) }, now);
    const nextYear = eventTimeLabel({ status: 'scheduled', startsAt: at(local(2027, 1, 2, 18, 0)) }, now);
    expect(thisYear).toMatch(/^сб, 26 дек\.? в 18:00$/);
    expect(nextYear).toMatch(/2027/);
    expect(nextYear.endsWith(' в 18:00')).toBe(true);
  });
});
