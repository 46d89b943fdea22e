import { describe, expect, it } from 'vitest';
import { bareName, nameIcon, withNameIcon } from './nameIcon';

describe('the icon at the start of a name', () => {
  it.each([
    ['🎮 игры', '🎮', 'игры'],
    ['👩‍🚀 космос', '👩‍🚀', 'космос'],
    ['🇷🇺 новости', '🇷🇺', 'новости'],
    ['игры 🎮', null, 'игры 🎮'],
    ['1-й поток', null, '1-й поток'],
    ['', null, ''],
  ])('%s reads icon %s and name %s', (name, icon, bare) => {
    expect(nameIcon(name)).toBe(icon);
    expect(bareName(name)).toBe(bare);
  });

  it('a new icon replaces the old one, none removes it, and the name stays within 64 characters', () => {
    expect(withNameIcon('🎮 игры', '🎲')).toBe('🎲 игры');
    expect(withNameIcon('игры', '🎲')).toBe('🎲 игры');
    expect(withNameIcon('🎮 игры', null)).toBe('игры');
    const long = withNameIcon('я'.repeat(64), '🎲');
    expect(long.length).toBe(64);
    expect(long.startsWith('🎲 я')).toBe(true);
  });
});
