// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { markIncomingViewed, keepIncomingSeen, числоНовыхВходящих } from './incomingSeen';
import { ME, setupRestStub } from '../core/restStubForTests';
import { app, setApp } from '../core/useApp';

setupRestStub();

const KEY = `quoval_friend_requests_seen:${ME}`;
const at = (second: number) => `2026-03-01T10:00:${String(second).padStart(2, '0')}Z`;
const cursor = (second: number, id: string) => `2026-03-01T10:00:${String(second).padStart(2, '0')}.000000Z|${id}`;
const request = (steamId64: string, second: number) => ({ steamId64, name: steamId64, requestedAt: at(second) });
let stop: (() => void) | null = null;

afterEach(() => {
  stop?.();
  stop = null;
  localStorage.clear();
});

describe('the seen marker of incoming requests', () => {
  it('moves to the newest request and is stored as its cursor for the other tabs', () => {
    stop = keepIncomingSeen();
    setApp({ incoming: [request('a', 30), request('b', 20)], incomingTotal: 5 });
    expect(числоНовыхВходящих()).toBe(5);
    markIncomingViewed();
    expect(localStorage.getItem(KEY)).toBe(cursor(30, 'a'));
    expect(числоНовыхВходящих()).toBe(0);
    setApp((state) => ({ incoming: [request('c', 40), ...state.incoming] }));
    expect(числоНовыхВходящих()).toBe(1);
  });

  it('counts the unlisted rest as new until a seen request is reached', () => {
    stop = keepIncomingSeen();
    setApp({ incomingSeenThrough: cursor(10, 'x'), incoming: [request('a', 30), request('b', 20)], incomingTotal: 4 });
    expect(числоНовыхВходящих()).toBe(4);
    setApp({ incoming: [request('a', 30), request('b', 5)] });
    expect(числоНовыхВходящих()).toBe(1);
  });

  it('another tab moves it forward, never back; a value of another form or account is ignored', () => {
    localStorage.setItem(KEY, cursor(25, 'a'));
    stop = keepIncomingSeen();
    expect(app().incomingSeenThrough).toBe(cursor(25, 'a'));
    const tell = (value: string, key = KEY) => {
      localStorage.setItem(key, value);
      window.dispatchEvent(new StorageEvent('storage', { key, newValue: value }));
    };
    tell(cursor(10, 'b'));
    expect(app().incomingSeenThrough).toBe(cursor(25, 'a'));
    tell(cursor(50, 'b'));
    expect(app().incomingSeenThrough).toBe(cursor(50, 'b'));
    tell(JSON.stringify({ through: 900 }));
    expect(app().incomingSeenThrough).toBe(cursor(50, 'b'));
    tell(cursor(59, 'c'), 'quoval_friend_requests_seen:другой');
    expect(app().incomingSeenThrough).toBe(cursor(50, 'b'));
  });
});
