import { describe, expect, it } from 'vitest';
import { publicTypeset } from './publicText';

const nb = (text: string) => text.replaceAll('_', '\u00a0');

describe('publicTypeset', () => {
  it.each([
    ['в 2026 году', 'в_2026_году'],
    ['Их уже 1 234 567 человек', 'Их уже 1_234_567_человек'],
    ['12 3456', '12 3456'],
    ['Голос — бесплатно', 'Голос_— бесплатно'],
    ['с 10 до 20', 'с_10_до 20'],
    ['Друзья и в игре', 'Друзья и_в_игре'],
    ['(а потом', '(а_потом'],
    ['«У нас', '«У_нас'],
    ['30 человек', '30_человек'],
    ['30 fps', '30 fps'],
    ['до 5 к', 'до 5 к'],
  ])('%j', (input, expected) => {
    expect(publicTypeset(input)).toBe(nb(expected));
  });
});
