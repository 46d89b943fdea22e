import { describe, expect, it } from 'vitest';
import { slowmodeWords } from './slowmodeWords';

describe('slow mode words', () => {
  it.each([
    [0, 'выключен'],
    [1, '1 секунду'],
    [21, '21 секунду'],
    [11, '11 секунд'],
    [22, '22 секунды'],
    [45, '45 секунд'],
    [60, '1 минуту'],
    [90, '1 минуту 30 секунд'],
    [150, '2 минуты 30 секунд'],
    [660, '11 минут'],
    [630, '11 минут'],
    [3600, '1 час'], [3660, '1 час 1 минуту'],
    [5400, '1 час 30 минут'],
    [7199, '2 часа'],
    [21_600, '6 часов'],
  ])('slow mode of %i s reads "раз в %s"', (seconds, words) => {
    expect(slowmodeWords(seconds)).toBe(words);
  });
});
