// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { GuildRail } from '../../../shared/wire/guildRail';
import { railMoveByKey } from './railKeys';
import { combinable, hitTest, railAfterDrop, type MeasuredItem } from './railDrop';
import { folderLabel, guildCounts, sortItems } from './railView';

const g = (id: string) => ({ kind: 'guild' as const, id });
const folder = (id: string, guildIds: string[], collapsed = false) => ({ kind: 'folder' as const, id, name: 'Игры', color: null, collapsed, guildIds });
const newId = () => 'new';

describe('rail drops', () => {
  const rail: GuildRail = [g('a'), folder('f', ['b', 'c']), g('d')];

  it.each([
    ['a combine on a top-level server makes a collapsed folder of target and dragged', [g('a'), g('b')], 'guild:b', { kind: 'combine', key: 'guild:a' }, [{ kind: 'folder', id: 'new', name: 'Папка серверов', color: null, collapsed: true, guildIds: ['a', 'b'] }]],
    ['dropping the only server of a folder on that folder takes it out and the folder goes', [folder('f', ['b']), g('a')], 'guild:b', { kind: 'place', key: 'folder:f', side: 'before' }, [g('b'), g('a')]],
    ['dropping just under an open folder head puts a server at the folder top', rail, 'guild:a', { kind: 'place', key: 'folder:f', side: 'after' }, [folder('f', ['a', 'b', 'c']), g('d')]],
    ['dropping next to a server in a folder puts the dragged one into it', rail, 'guild:d', { kind: 'place', key: 'guild:b', side: 'after' }, [g('a'), folder('f', ['b', 'd', 'c'])]],
    ['dragging a server out of its folder leaves the rest of the folder', rail, 'guild:b', { kind: 'place', key: 'guild:d', side: 'after' }, [g('a'), folder('f', ['c']), g('d'), g('b')]],
  ] as const)('%s', (_name, start, dragged, target, expected) => {
    expect(railAfterDrop(start as GuildRail, dragged, target, newId)).toEqual(expected);
  });

  it('a drop that leaves everything in place, or on itself, is no move', () => {
    expect(railAfterDrop(rail, 'guild:a', { kind: 'place', key: 'folder:f', side: 'before' }, newId)).toBeNull();
    expect(railAfterDrop(rail, 'guild:a', { kind: 'combine', key: 'guild:a' }, newId)).toBeNull();
    expect(railAfterDrop(rail, 'guild:a', { kind: 'none' }, newId)).toBeNull();
  });

  it('a full folder or the dragged server own folder takes no combine', () => {
    const full: GuildRail = [g('x'), folder('f', Array.from({ length: 100 }, (_, index) => `s${index}`))];
    expect(combinable(full, 'guild:x', { key: 'folder:f', top: 0, height: 48, folderId: null })).toBe(false);
    expect(combinable(full, 'guild:s1', { key: 'guild:s2', top: 0, height: 48, folderId: 'f' })).toBe(false);
    expect(combinable(full, 'guild:s1', { key: 'guild:x', top: 0, height: 48, folderId: null })).toBe(true);
    expect(combinable(full, 'folder:f', { key: 'guild:x', top: 0, height: 48, folderId: null })).toBe(false);
  });

  it('hit zones: the middle half of a combinable server holds, its quarters place before or after', () => {
    const items: MeasuredItem[] = [
      { key: 'guild:a', top: 0, height: 48, folderId: null },
      { key: 'guild:b', top: 56, height: 48, folderId: null },
    ];
    const two: GuildRail = [g('a'), g('b')];
    expect(hitTest(items, 80, 'guild:a', new Set(['guild:a']), two)).toEqual({ target: { kind: 'place', key: 'guild:b', side: 'after' }, combineAt: 'guild:b' });
    expect(hitTest(items, 58, 'guild:a', new Set(['guild:a']), two)).toEqual({ target: { kind: 'place', key: 'guild:b', side: 'before' }, combineAt: null });
    expect(hitTest(items, 300, 'guild:a', new Set(['guild:a']), two).target).toEqual({ kind: 'place', key: 'guild:b', side: 'after' });
    // A dragged folder lands only among top-level nodes and never combines.
    const nested: MeasuredItem[] = [...items, { key: 'guild:c', top: 112, height: 48, folderId: 'f' }];
    expect(hitTest(nested, 130, 'folder:x', new Set(['folder:x']), two)).toEqual({ target: { kind: 'place', key: 'guild:b', side: 'after' }, combineAt: null });
  });

  it('Alt+arrows step past the neighbour, and the last node goes no further', () => {
    const keys = sortItems(rail);
    expect(keys).toEqual(['guild:a', 'folder:f', 'guild:b', 'guild:c', 'guild:d']);
    expect(railMoveByKey(rail, keys, 'guild:d', 1)).toBeNull();
    expect(railMoveByKey(rail, keys, 'guild:b', -1)).toEqual([g('a'), g('b'), folder('f', ['c']), g('d')]);
    expect(railMoveByKey(rail, keys, 'folder:f', -1)).toEqual([folder('f', ['b', 'c']), g('a'), g('d')]);
    expect(sortItems([folder('f', ['b'], true)])).toEqual(['folder:f']);
  });
});

describe('rail counts and words', () => {
  it('counts unread only of channels that notify about everything, and any mention', () => {
    const counts = guildCounts({
      unread: { c1: 3, c2: 4, c3: 2 },
      mentioned: { c3: true },
      channelGuild: { c1: 'g1', c2: 'g1', c3: 'g2' },
      muteLevels: {},
      mutes: { c2: null },
      guilds: [],
    });
    expect(counts.get('g1')).toEqual({ unread: 3, mention: false });
    expect(counts.get('g2')).toEqual({ unread: 2, mention: true });
  });

  it.each([
    [1, { unread: 0, mention: false }, 'Игры, 1 сервер'],
    [3, { unread: 5, mention: false }, 'Игры, 3 сервера, непрочитанных: 5'],
    [5, { unread: 5, mention: true }, 'Игры, 5 серверов, есть упоминания'],
  ])('a folder of %i says "%s"', (size, count, label) => {
    expect(folderLabel(folder('f', Array.from({ length: size }, (_, index) => `s${index}`)), count)).toBe(label);
  });
});
