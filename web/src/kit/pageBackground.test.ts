// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { inBackground, watchBackground } from './pageBackground';

let visibility: DocumentVisibilityState = 'visible';
let focused = true;
let stop: () => void = () => undefined;

beforeEach(() => {
  vi.useFakeTimers();
  visibility = 'visible';
  focused = true;
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  stop = watchBackground();
});

afterEach(() => {
  stop();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const mark = () => document.documentElement.getAttribute('data-фон');

it('a hidden page is in the background at once, and stopping the watch brings it back', () => {
  visibility = 'hidden';
  document.dispatchEvent(new Event('visibilitychange'));
  expect([inBackground(), mark()]).toEqual([true, '1']);
  stop();
  expect(mark()).toBeNull();
  document.dispatchEvent(new Event('visibilitychange'));
  expect(mark()).toBeNull();
});

it('a visible page without focus is in the background after 1200 ms unless the focus returns', () => {
  focused = false;
  window.dispatchEvent(new Event('blur'));
  vi.advanceTimersByTime(1199);
  expect(mark()).toBeNull();
  focused = true;
  window.dispatchEvent(new Event('focus'));
  vi.advanceTimersByTime(5000);
  expect(mark()).toBeNull();
  focused = false;
  window.dispatchEvent(new Event('blur'));
  vi.advanceTimersByTime(1200);
  expect(mark()).toBe('1');
});
