import { describe, expect, it } from 'vitest';
import type { GuildRail } from '../../shared/wire/guildRail';
import { combineGuildRail, detachRailGuild, normalizeGuildRail, reorderGuildRail } from './guildRail';

describe('guild rail', () => {
  const rail: GuildRail = [
    { kind: 'guild', id: 'a' },
    { kind: 'guild', id: 'b' },
    { kind: 'folder', id: 'f', name: 'Игры', color: null, collapsed: false, guildIds: ['c'] },
  ];

  it('combining A onto B makes a collapsed folder in B\'s place holding B then A', () => {
    expect(combineGuildRail(rail, 'guild:a', 'guild:b', 'n')).toEqual([
      { kind: 'folder', id: 'n', name: 'Папка серверов', color: null, collapsed: true, guildIds: ['b', 'a'] },
      rail[2],
    ]);
  });

  it('detaching the only server of a folder puts it where the folder was', () => {
    expect(detachRailGuild(rail, 'c')).toEqual([rail[0], rail[1], { kind: 'guild', id: 'c' }]);
  });

  it('dragging a server onto one inside a folder moves it into that folder', () => {
    expect(reorderGuildRail(rail, 'guild:a', 'guild:c', 'before')).toEqual([rail[1], { ...rail[2], guildIds: ['a', 'c'] }]);
  });

  it('normalising keeps the first occurrence and drops emptied folders', () => {
    expect(normalizeGuildRail([...rail, { kind: 'guild', id: 'a' }], ['a', 'b', 'd'])).toEqual([rail[0], rail[1], { kind: 'guild', id: 'd' }]);
  });

  it('a full folder refuses with its words', () => {
    const full: GuildRail = [{ kind: 'folder', id: 'f', name: 'П', color: null, collapsed: false, guildIds: Array.from({ length: 100 }, (_, i) => `g${i}`) }, { kind: 'guild', id: 'x' }];
    expect(() => combineGuildRail(full, 'guild:x', 'folder:f', 'n')).toThrow('В папке может быть не больше 100 серверов.');
  });
});
