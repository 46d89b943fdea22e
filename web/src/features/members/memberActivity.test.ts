import { describe, expect, it } from 'vitest';
import { memberActivity } from './memberActivity';

const chess = { appId: '7', name: 'Шахматы' };
const voiceStates = { room: [{ id: 'a', sharing: true, cam: false }, { id: 'b' }] };
const voiceNames = { room: 'Гостиная' };

describe('what a member row says the person does', () => {
  it.each([
    ['the room they sit in, sharing', 'a', undefined, ['voice:Гостиная', 'stream:Ведёт эфир'], null],
    ['games, from a list or a single game', 'c', { games: [chess, { broken: true }] }, ['game:Шахматы'], null],
    ['a single game field', 'c', { game: chess }, ['game:Шахматы'], null],
    ['their own status text and emoji', 'c', { custom: { text: 'Обедаю', emoji: '🍜' } }, [], { text: 'Обедаю', emoji: '🍜' }],
    ['nothing for an empty status', 'b', { custom: { text: '', emoji: '' } }, ['voice:Гостиная'], null],
  ])('%s', (_case, id, activity, entries, custom) => {
    const doing = memberActivity(id, { activity, voiceStates, voiceNames });
    expect(doing.activities.map((entry) => `${entry.kind}:${entry.label}`)).toEqual(entries);
    expect(doing.custom).toEqual(custom);
  });
});
