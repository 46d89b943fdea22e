import { describe, expect, it } from 'vitest';
import { gameCandidates, localGameId, withGame } from './widgetGames';

describe('the game board', () => {
  it.each([
    ['A', 'local:widget-1r9wi7g'],
    ['Моя Игра', 'local:widget-1yme76x'],
  ])('makes the local id of %s from the lower-cased name', (name, id) => expect(localGameId(name)).toBe(id));

  it('gives an own name the same id in every widget, keeps Steam ids and drops empties and repeats', () => {
    const catalogue = [{ name: 'Dota 2', appId: '570' }, { name: 'Неизвестная', appId: 'abc' }];
    const own = [{ name: '  Моя игра ' }, { name: 'dota 2' }, { name: '\u200b' }, { name: 'моя ИГРА' }];
    expect(gameCandidates(own, catalogue)).toEqual([
      { appId: localGameId('Моя игра'), name: 'Моя игра', own: true },
      { appId: '570', name: 'dota 2', own: true },
      { appId: localGameId('Неизвестная'), name: 'Неизвестная', own: false },
    ]);
    expect(gameCandidates([{ name: 'Моя игра' }], [])[0].appId).toBe(gameCandidates([{ name: 'МОЯ ИГРА' }], [])[0].appId);
  });

  it.each([
    ['favorite', [{ appId: '1', name: 'Один' }], [{ appId: '2', name: 'Два' }]],
    ['favorites', [{ appId: '1', name: 'Один' }, { appId: '2', name: 'Два' }], [{ appId: '1', name: 'Один' }, { appId: '2', name: 'Два' }, { appId: '3', name: 'Три' }]],
    ['playing', [{ appId: '2', name: 'Два' }, { appId: '1', name: 'Один' }], [{ appId: '1', name: 'Один' }, { appId: '2', name: 'Два' }]],
  ] as const)('picks a game into a %s widget', (type, before, after) => {
    const game = type === 'playing' ? { appId: '2', name: 'Два' } : type === 'favorite' ? { appId: '2', name: 'Два' } : { appId: '3', name: 'Три' };
    expect(withGame({ type, games: [...before] }, game).games).toEqual(after);
  });
});
