import { describe, expect, it } from 'vitest';
import { cooldownText, statusLine } from './panelPlay';

describe('the soundboard status line', () => {
  it.each([
    [3000, null, 'Звук отправлен. Следующий — через 3 с.'],
    [2100, null, 'Звук отправлен. Следующий — через 3 с.'],
    [2100, cooldownText(2500), 'Слишком часто. Можно снова через 3 с.'],
    [0, null, null],
    [0, 'Включите наушники, чтобы играть звуки', 'Включите наушники, чтобы играть звуки'],
  ])('%i ms left with %j reads %j', (left, message, line) => {
    expect(statusLine(left, message)).toBe(line);
  });
});
