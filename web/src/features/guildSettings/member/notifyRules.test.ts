import { describe, expect, it } from 'vitest';
import { alreadyChosen, effectiveRule, ownRule } from './notifyRules';

const NOW = Date.parse('2026-12-18T07:00:00Z');
const YESTERDAY = '2026-12-17T07:00:00Z';

describe('notification rules', () => {
  it('gives a channel muted until yesterday no rule of its own, and the server level as inherited', () => {
    const rules = { mutes: { c1: YESTERDAY, g1: null }, muteLevels: {} };
    expect(ownRule(rules, 'c1', NOW)).toBeNull();
    expect(effectiveRule(rules, 'c1', 'g1', 'all', NOW)).toEqual({ level: 'mentions', inherited: true });
  });

  it.each([
    [{ mutes: { c1: null }, muteLevels: { c1: 'none' as const } }, 'none'],
    [{ mutes: { c1: '2026-12-19T00:00:00Z' }, muteLevels: {} }, 'mentions'],
    [{ mutes: {}, muteLevels: { c1: 'all' as const } }, 'all'],
  ])('reads an own rule %#', (rules, level) => {
    expect(effectiveRule(rules, 'c1', 'g1', 'all', NOW)).toEqual({ level, inherited: false });
  });

  it('still stores an own "all" on a channel that inherits "all", and not again once stored', () => {
    expect(alreadyChosen({ mutes: {}, muteLevels: {} }, 'c1', 'all')).toBe(false);
    expect(alreadyChosen({ mutes: {}, muteLevels: { c1: 'all' } }, 'c1', 'all')).toBe(true);
    expect(alreadyChosen({ mutes: { c1: null }, muteLevels: { c1: 'none' } }, 'c1', 'none')).toBe(true);
    expect(alreadyChosen({ mutes: { c1: YESTERDAY }, muteLevels: {} }, 'c1', 'mentions')).toBe(false);
  });
});
