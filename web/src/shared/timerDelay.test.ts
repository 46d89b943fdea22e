import { describe, expect, it } from 'vitest';
import { LONGEST_TIMER_MS, timerDelay } from './timerDelay';

describe('timer delays', () => {
  it.each([
    [1500, 1500],
    [LONGEST_TIMER_MS, LONGEST_TIMER_MS],
    [LONGEST_TIMER_MS + 1, LONGEST_TIMER_MS],
    [1e13, LONGEST_TIMER_MS],
    [Infinity, LONGEST_TIMER_MS],
    [-5, 0],
    [NaN, 0],
  ])('%s ms waits %s ms', (asked, waited) => {
    expect(timerDelay(asked)).toBe(waited);
  });
});
