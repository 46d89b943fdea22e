import { afterEach, describe, expect, it } from 'vitest';
import { markIncomingViewed, хранитьОтметкуВходящих, числоНовыхВходящих } from './incomingSeen';
import { flushLocalWrites } from './localWrites';
import { ME, useRestStub } from './restStubForTests';
import { app, setApp } from './useApp';

useRestStub();

const KEY = `quoval_friend_requests_seen:${ME}`;
const request = (steamId64: string, at: number) => ({ steamId64, name: steamId64, at });
let stop: (() => void) | null = null;

afterEach(() => {
  stop?.();
  stop = null;
  localStorage.clear();
});

describe('the seen marker of incoming requests', () => {
  it('moves to the newest request and is stored for the other tabs', () => {
    stop = хранитьОтметкуВходящих();
    setApp({ incoming: [request('a', 300), request('b', 200)], incomingTotal: 5 });
    expect(числоНовыхВходящих()).toBe(5);
    markIncomingViewed();
    flushLocalWrites();
    expect(JSON.parse(localStorage.getItem(KEY) ?? 'null')).toEqual({ through: 300 });
    expect(числоНовыхВходящих()).toBe(0);
    setApp((state) => ({ incoming: [request('c', 400), ...state.incoming] }));
    expect(числоНовыхВходящих()).toBe(1);
  });

  it('another tab moves it forward, never back', () => {
    localStorage.setItem(KEY, JSON.stringify({ through: 250 }));
    stop = хранитьОтметкуВходящих();
    expect(app().incomingSeenThrough).toBe(250);
    const tell = (through: number) => window.dispatchEvent(new StorageEvent('storage', { key: KEY, newValue: JSON.stringify({ through }) }));
    tell(100);
    expect(app().incomingSeenThrough).toBe(250);
    tell(500);
    expect(app().incomingSeenThrough).toBe(500);
    window.dispatchEvent(new StorageEvent('storage', { key: `quoval_friend_requests_seen:другой`, newValue: JSON.stringify({ through: 900 }) }));
    expect(app().incomingSeenThrough).toBe(500);
  });
});
