import { describe, expect, it } from 'vitest';
import { GUILD_TAG_COLORS, guildTagContrast, guildTagIconOpen, guildTagLook, nearestGuildTagColor, visibleGuildTagColor, цветаТега } from './guildTagRules';
import { guildTagConfigSchema, guildTagTextSchema, публичныйВидТега } from './wire/guildTag';

describe('tag letters', () => {
  it.each([
    [' ab1 ', 'AB1'],
    ['ＡＢ', 'AB'],
    ['тег', 'ТЕГ'],
  ])('%j becomes %j', (input, output) => {
    expect(guildTagTextSchema.parse(input)).toBe(output);
  });
  it.each(['ABCDE', 'A-B', '', '   ', 'A B', '<b>'])('%j is refused with the rule', (input) => {
    const parsed = guildTagTextSchema.safeParse(input);
    expect(parsed.success).toBe(false);
    expect(parsed.error?.issues[0].message).toBe('Тег содержит от 1 до 4 букв или цифр.');
  });
});

describe('tag colours', () => {
  it('refuses white and blends it toward grey until it reads on both backdrops', () => {
    expect(guildTagContrast('#ffffff')).toBeCloseTo(1, 5);
    expect(guildTagConfigSchema.safeParse({ text: 'A', icon: 'leaf', color: '#ffffff', enabled: true }).success).toBe(false);
    expect(visibleGuildTagColor('#ffffff')).toBe('#939393');
    expect(visibleGuildTagColor('not a colour')).toBe('#848484');
  });
  it('keeps the palette as it is, and finds its nearest entry', () => {
    expect(GUILD_TAG_COLORS.every((colour) => guildTagContrast(colour) >= 3)).toBe(true);
    expect(GUILD_TAG_COLORS[0]).toBe('#cb688a');
    expect(nearestGuildTagColor('#2690c5')).toBe('#2691c4');
  });
});

describe('the look at a level', () => {
  const rich = { text: 'AB', icon: 'crown', color: '#2691c4', accent: '#cb688a', letters: 'gradient', font: 'антиква' } as const;
  it.each([
    ['буст 1', { icon: 'spark', accent: null, letters: 'plain', font: 'обычный' }],
    ['буст 2', { icon: 'spark', accent: '#cb688a', letters: 'plain', font: 'антиква' }],
    ['буст 3', { icon: 'crown', accent: '#cb688a', letters: 'gradient', font: 'антиква' }],
  ])('at %s', (level, look) => {
    expect(guildTagLook(rich, level)).toEqual({ ...rich, ...look });
  });
  it('keeps tinted letters from level 2 and drops the accent without a colour', () => {
    expect(guildTagLook({ ...rich, letters: 'tinted' }, 'буст 2').letters).toBe('tinted');
    expect(guildTagLook({ ...rich, color: null }, 'буст 3').accent).toBeNull();
  });
  it('opens the base pack always and nothing for an unknown icon', () => {
    expect(guildTagIconOpen('leaf', 'без буста')).toBe(true);
    expect(guildTagIconOpen('cat', 'буст 1')).toBe(false);
    expect(guildTagIconOpen('nope', 'буст 3')).toBe(false);
  });
  it('paints with the icon natural colours without its own', () => {
    expect(цветаТега({ icon: 'leaf', color: null, accent: null })).toEqual({ color: '#5fbf55', accent: '#e4e86a' });
    expect(публичныйВидТега({ ...rich, color: null, accent: null, letters: 'plain', font: 'обычный' })).toEqual({ text: 'AB', icon: 'crown' });
  });
});
