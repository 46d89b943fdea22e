import { beforeEach, describe, expect, it } from 'vitest';
import { agcMemoryKey, readAgcMemory, writeAgcMemory } from './agcMemory';

const store = new Map<string, string>();
beforeEach(() => {
  store.clear();
  (globalThis as { localStorage?: unknown }).localStorage = {
    getItem: (k: string) => store.get(k) ?? null,
    setItem: (k: string, v: string) => void store.set(k, v),
    removeItem: (k: string) => void store.delete(k),
  };
});

describe('own gain memory', () => {
  it.each([
    [{ deviceId: 'abc', groupId: 'g1' }, 'abc|g1'],
    [{ deviceId: 'abc' }, 'abc|'],
    [{ deviceId: 'default' }, null],
    [{ deviceId: 'communications', groupId: '' }, null],
    [{ deviceId: 'default', groupId: 'g2' }, 'default|g2'],
    [{}, null],
  ])('keys %o as %o', (settings, key) => {
    expect(agcMemoryKey(settings)).toBe(key);
  });

  it('clamps and rounds what it writes, throttles a key to once per 5 s, and evicts the oldest of 17', () => {
    expect(writeAgcMemory('m0', 31.27, 0)).toBe(true);
    expect(readAgcMemory('m0')).toBe(30);
    expect(writeAgcMemory('m0', 12.34, 4000)).toBe(false);
    expect(writeAgcMemory('m0', 12.34, 4000, true)).toBe(true);
    expect(readAgcMemory('m0')).toBe(12.3);
    for (let k = 1; k <= 16; k += 1) writeAgcMemory(`m${k}`, k, 10_000);
    expect(readAgcMemory('m0')).toBeNull();
    expect(readAgcMemory('m16')).toBe(16);
    expect(writeAgcMemory(null, 3, 0)).toBe(false);
    expect(writeAgcMemory('x', NaN, 0)).toBe(false);
  });

  it('reads a corrupt store as empty and ignores entries that are not finite numbers', () => {
    store.set('quoval_agc_gain_v1', '{not json');
    expect(readAgcMemory('a|b')).toBeNull();
    store.set('quoval_agc_gain_v1', JSON.stringify({ 'a|b': 'loud', 'c|d': -40 }));
    expect(readAgcMemory('a|b')).toBeNull();
    expect(readAgcMemory('c|d')).toBe(-20);
  });
});
