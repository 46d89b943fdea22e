import { describe, expect, it } from 'vitest';
import { activeViolationsText, expiryInstant, localDay, remainingText, weightClass } from './standingWords';

const NOW = Date.parse('2026-12-28T10:00:00Z');
const later = (ms: number) => new Date(NOW + ms).toISOString();

describe('standing words', () => {
  it.each([
    [0, 'действующих нарушений нет'],
    [1, '1 действующее нарушение'],
    [3, '3 действующих нарушения'],
    [5, '5 действующих нарушений'],
    [11, '11 действующих нарушений'],
    [21, '21 действующее нарушение'],
  ])('%i violations read "%s"', (n, text) => expect(activeViolationsText(n)).toBe(text));

  it.each([
    [30 * 3_600_000, 'ещё 2 дня'],
    [20 * 3_600_000, 'ещё 20 часов'],
    [10 * 60_000, 'ещё 1 час'],
    [0, 'истекло'],
    [-5, 'истекло'],
  ])('an end %i ms ahead reads "%s"', (ms, text) => expect(remainingText(later(ms), NOW)).toBe(text));

  it.each([
    [100, 'ok'],
    [101, 'warn'],
    [400, 'bad'],
  ])('weight %i is %s', (weight, kind) => expect(weightClass(weight)).toBe(kind));

  it('sends a chosen day as its last second in local time, and refuses a day that does not exist', () => {
    const instant = expiryInstant('2030-01-05') as string;
    const local = new Date(instant);
    expect([local.getFullYear(), local.getMonth(), local.getDate(), local.getHours(), local.getMinutes(), local.getSeconds()]).toEqual([2030, 0, 5, 23, 59, 59]);
    expect(localDay(instant)).toBe('2030-01-05');
    expect([expiryInstant('2030-02-30'), expiryInstant('05.01.2030')]).toEqual([null, null]);
  });
});
