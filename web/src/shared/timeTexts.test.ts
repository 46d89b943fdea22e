// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { anchorServerClock, onServerOffset } from '../services/api/serverClock';
import { minuteTicks, onMinute } from './minuteClock';
import { timerText, voiceTimeTwoWeeks, timeAgo, timeSince } from './timeTexts';

const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;
const NOW = Date.parse('2026-06-01T12:00:00Z');

describe('time texts', () => {
  it.each([
    { ago: -5000, text: 'только что' },
    { ago: MIN - 1, text: 'только что' },
    { ago: MIN, text: '1 мин. назад' },
    { ago: 61 * MIN, text: '1 ч. назад' },
    { ago: 29 * DAY, text: '29 д. назад' },
    { ago: 30 * DAY, text: '1 мес. назад' },
    { ago: 359 * DAY, text: '11 мес. назад' },
    { ago: 360 * DAY, text: '1 г. назад' },
    { ago: 800 * DAY, text: '2 г. назад' },
  ])('$ago ms ago reads "$text"', ({ ago, text }) => {
    expect(timeAgo(NOW - ago, NOW)).toBe(text);
  });

  it('an unreadable time says so', () => {
    expect(timeAgo('вчера', NOW)).toBe('неизвестно когда');
    expect(timeSince('вчера', NOW)).toBeNull();
  });

  it.each([
    { since: 59_999, text: null },
    { since: 59 * MIN, text: '59 мин.' },
    { since: 150 * MIN, text: '2 ч.' },
  ])('$since ms since reads $text', ({ since, text }) => {
    expect(timeSince(new Date(NOW - since), NOW)).toBe(text);
  });

  it.each([
    { ms: 0, text: '00:00' },
    { ms: 65_900, text: '01:05' },
    { ms: 3_725_000, text: '1:02:05' },
    { ms: -1, text: '00:00' },
  ])('timer of $ms ms is $text', ({ ms, text }) => {
    expect(timerText(ms)).toBe(text);
  });

  it.each([
    { minutes: 59, text: '59 мин. за 2 недели' },
    { minutes: 60, text: '1 ч. за 2 недели' },
    { minutes: 150, text: '3 ч. за 2 недели' },
  ])('$minutes minutes of voice read "$text"', ({ minutes, text }) => {
    expect(voiceTimeTwoWeeks(minutes)).toBe(text);
  });
});

describe('clocks', () => {
  beforeEach(() => vi.useFakeTimers({ now: NOW + 10_000 }));
  afterEach(() => vi.useRealTimers());

  it('the minute clock ticks 50 ms after each boundary while visible', () => {
    const listener = vi.fn();
    const stop = onMinute(listener);
    const start = minuteTicks();
    vi.advanceTimersByTime(50_049);
    expect(listener).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    vi.advanceTimersByTime(MIN);
    expect(listener).toHaveBeenCalledTimes(2);
    expect(minuteTicks()).toBe(start + 2);
    stop();
    vi.advanceTimersByTime(MIN);
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it('offset listeners hear only of moves of a second or more', () => {
    const heard: number[] = [];
    const stop = onServerOffset((offset) => heard.push(Math.round(offset / 1000)));
    anchorServerClock(new Date(NOW + 10_000 + 5000).toUTCString());
    anchorServerClock(new Date(NOW + 10_000 + 5000).toUTCString());
    anchorServerClock(new Date(NOW + 10_000 - 2000).toUTCString());
    stop();
    expect(heard).toEqual([5, -2]);
  });
});
