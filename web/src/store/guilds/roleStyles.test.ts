import { describe, expect, it } from 'vitest';
import { отношениеЯркостей, худшийКонтрастРоли } from '../../shared/wire/guilds';
import { бликиГолограммы, действующийСтиль, rolesForLevel, roleNameStyle, стильПолон, худшийКонтрастСтиля } from './roleStyles';

describe('role colours and styles', () => {
  it('measures contrast as the WCAG ratio, with no colour always readable and a malformed one never', () => {
    expect(отношениеЯркостей([255, 255, 255], [0, 0, 0])).toBeCloseTo(21, 5);
    expect(отношениеЯркостей([10, 200, 30], [10, 200, 30])).toBe(1);
    expect(худшийКонтрастРоли(null)).toBe(Infinity);
    expect(худшийКонтрастРоли('#32333')).toBe(0);
  });

  it('lets the darker end of a gradient decide, and ignores a missing second colour', () => {
    const white = худшийКонтрастРоли('#ffffff');
    expect(худшийКонтрастСтиля('градиент', '#ffffff', null)).toBe(white);
    expect(худшийКонтрастСтиля('градиент', '#ffffff', '#333333')).toBeLessThan(1.1);
    expect(худшийКонтрастСтиля('одноцветный', '#ffffff', '#333333')).toBe(white);
  });

  it.each([
    ['одноцветный', null, null, true],
    ['градиент', '#ffffff', null, false],
    ['градиент', '#ffffff', '#abcdef', true],
    ['голограмма', '#ffffff', null, true],
    ['голограмма', 'белый', null, false],
  ])('style %s with %s / %s is complete: %s', (style, first, second, complete) => {
    expect(стильПолон(style, first, second)).toBe(complete);
  });

  it.each([
    ['голограмма', 'буст 1', 'одноцветный'],
    ['градиент', 'буст 3', 'градиент'],
    ['неон', 'буст 3', 'одноцветный'],
    ['градиент', 'неизвестный', 'одноцветный'],
  ])('style %s at level %s is in force as %s', (style, level, inForce) => {
    expect(действующийСтиль(style, level)).toBe(inForce);
  });

  it('keeps the chosen style stored while the level is too low and restores it when the level returns', () => {
    const roles = [{ id: 'r1', style: 'голограмма' }, { id: 'r2', style: 'одноцветный' }];
    const dropped = rolesForLevel(roles, 'без буста');
    expect(dropped[0]).toEqual({ id: 'r1', style: 'одноцветный', styleSaved: 'голограмма' });
    expect(dropped[1]).toBe(roles[1]);
    const back = rolesForLevel(dropped, 'буст 2');
    expect(back[0]).toEqual({ id: 'r1', style: 'голограмма' });
    expect(rolesForLevel(back, 'буст 2')).toBe(back);
  });

  it('derives two lighter hologram highlights, white staying white', () => {
    expect(бликиГолограммы('#ffffff')).toEqual(['#ffffff', '#ffffff']);
    expect(бликиГолограммы('nope')).toEqual([]);
    const [plus, minus] = бликиГолограммы('#3366cc');
    expect(plus).toMatch(/^#[0-9a-f]{6}$/);
    expect(plus).not.toBe(minus);
    expect(roleNameStyle({ color: '#3366cc', style: 'голограмма' })?.блики).toEqual([plus, minus]);
    expect(roleNameStyle({ color: null })).toBeNull();
  });
});
