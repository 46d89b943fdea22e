import { expect, it } from 'vitest';
import { createSessionEpoch } from './sessionEpoch';

it('keeps a capture current until its own epoch moves', () => {
  const mine = createSessionEpoch();
  const other = createSessionEpoch();
  const before = mine.capture();
  other.advance();
  expect(before()).toBe(true);
  mine.advance();
  const after = mine.capture();
  expect([before(), after()]).toEqual([false, true]);
});
