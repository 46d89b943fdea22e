// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readLocal, writeLocal, закрытьЗаписиВкладки, openTabWrites } from './localWrites';

const setVisibility = (state: DocumentVisibilityState) => Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  закрытьЗаписиВкладки();
  openTabWrites();
});

afterEach(() => {
  setVisibility('visible');
  vi.useRealTimers();
});

describe('throttled local writes', () => {
  it('a value waiting for its gap is written when the page becomes hidden', () => {
    writeLocal('k', 1);
    writeLocal('k', 2);
    expect([localStorage.getItem('k'), readLocal('k', 0)]).toEqual(['1', 2]);
    setVisibility('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    expect(localStorage.getItem('k')).toBe('2');
  });
});
