import { describe, expect, it } from 'vitest';
import { badgeFailure, commonEnd, heldBadges, offeredBadges, preselectedBadge } from './badgeRules';

const NOW = Date.parse('2026-12-28T12:00:00Z');
const DAY = 86_400_000;

describe('badges of a person', () => {
  it('past their end, badges count as none and three new ones may be given', () => {
    const held = heldBadges('подтверждён,команда', '2026-12-01T00:00:00Z', NOW);
    expect(held).toEqual([]);
    expect(offeredBadges(held, false).map((entry) => entry.ключ)).toContain('подтверждён');
    expect(preselectedBadge(offeredBadges(held, false), false)).toBe('подтверждён');
  });

  it('offers a guild only the guild badges, and a person none of those', () => {
    expect(offeredBadges([], true).map((entry) => entry.ключ)).toEqual(['официальный', 'партнёр']);
    expect(offeredBadges(['команда'], false).map((entry) => entry.кому)).not.toContain('сервер');
    expect(offeredBadges(['команда'], false).map((entry) => entry.ключ)).not.toContain('команда');
  });

  it.each([
    ['badges without an end stay unlimited after 7 days are given', ['команда'], null, 7, null],
    ['unlimited wins over a held end', ['команда'], '2027-02-01T00:00:00Z', 0, null],
    ['a later held end stays', ['команда'], '2027-02-01T00:00:00Z', 7, Date.parse('2027-02-01T00:00:00Z')],
    ['a longer grant moves the end', ['команда'], '2027-01-01T00:00:00Z', 90, NOW + 90 * DAY],
    ['a first badge ends with its own term', [], null, 30, NOW + 30 * DAY],
  ])('%s', (_, held, until, days, end) => {
    expect(commonEnd(held, until, days, NOW)).toBe(end);
  });

  it.each([
    [403, 'peer admin', 'Снять звание у оператора может только оператор из окружения сервера.'],
    [400, 'cannot badge yourself', 'Себе звание не выдают: попросите оператора из окружения сервера.'],
    [404, 'gone', 'Такого человека нет.'],
    [0, undefined, 'Сеть недоступна.'],
    [400, 'x', 'Не получилось. Проверьте причину и звание.'],
  ])('a %i %j refusal reads %j', (status, error, text) => {
    expect(badgeFailure(status, error)).toBe(text);
  });
});
