import { describe, expect, it, vi } from 'vitest';
import { LruCache, rememberLook, resetLooks, nameStyleOf } from './lookCaches';

describe('look caches', () => {
  it('drops the least recently set entry first', () => {
    const cache = new LruCache<string>(3);
    for (const id of ['a', 'b', 'c']) cache.set(id, id);
    cache.get('a');
    cache.set('b', 'B');
    cache.set('d', 'd');
    expect(['a', 'b', 'c', 'd'].filter((id) => cache.has(id))).toEqual(['b', 'c', 'd']);
  });

  it.each([
    { name: 'a string', value: '#fff' },
    { name: 'null', value: null },
    { name: 'an equal object', value: { gradient: ['#000', '#111'] } },
  ])('setting $name equal to the stored one changes nothing', ({ value }) => {
    const cache = new LruCache<unknown>();
    const listener = vi.fn();
    cache.set('u1', value);
    cache.set('u2', 'other');
    cache.subscribe(listener);
    const version = cache.версия();
    expect(cache.set('u1', structuredClone(value))).toBe(false);
    expect(cache.версия()).toBe(version);
    expect(listener).not.toHaveBeenCalled();
    cache.set('u3', 'x');
    expect(cache.has('u1')).toBe(true);
  });

  it('a name style falls back to the caller only when none is known', () => {
    resetLooks();
    expect(nameStyleOf('u1', 'свой')).toBe('свой');
    rememberLook('u1', { nameStyle: null });
    expect(nameStyleOf('u1', 'свой')).toBeNull();
    rememberLook('u1', { frame: 'f1' });
    expect(nameStyleOf('u1', 'свой')).toBeNull();
  });
});
