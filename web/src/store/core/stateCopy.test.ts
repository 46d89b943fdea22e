// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { copyAppState } from './stateCopy';
import { initialAppState, setApp, useApp, type AppState } from './useApp';

beforeEach(() => useApp.setState(initialAppState(), true));

describe('store updates', () => {
  it('a copy holds every field of every slice, each the same value', () => {
    const state = initialAppState();
    const copy = copyAppState(state);
    expect(copy).not.toBe(state);
    expect(Object.keys(copy).sort()).toEqual(Object.keys(state).sort());
    for (const key of Object.keys(state) as (keyof AppState)[]) expect(copy[key]).toBe(state[key]);
  });

  it('an update replaces only its own fields; one that changes nothing keeps the state and wakes nobody', () => {
    const before = useApp.getState();
    const listener = vi.fn();
    const stop = useApp.subscribe(listener);
    setApp({});
    setApp(() => ({}));
    expect([useApp.getState(), listener.mock.calls.length]).toEqual([before, 0]);
    setApp((state) => ({ wsPing: 42, unread: { ...state.unread, c1: 1 } }));
    const after = useApp.getState();
    stop();
    expect(listener).toHaveBeenCalledTimes(1);
    expect([after.wsPing, after.unread]).toEqual([42, { c1: 1 }]);
    for (const key of Object.keys(before) as (keyof AppState)[]) if (key !== 'wsPing' && key !== 'unread') expect(after[key]).toBe(before[key]);
  });
});
