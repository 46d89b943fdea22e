import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ownSetter, type OwnUpdate } from './ownSetter';
import { app, initialAppState, inOneWrite, useApp } from './useApp';
import type { ChatState } from '../chat/slice';
import type { ViewState } from '../view/slice';

beforeEach(() => useApp.setState(initialAppState(), true));

describe('a domain setter', () => {
  it('writes the fields of its own slice', () => {
    const setView = ownSetter<ViewState>();
    setView({ supportUnread: 3 });
    setView((state) => ({ supportVersion: state.supportVersion + 1, view: 'dm' }));
    const state = useApp.getState();
    expect([state.supportUnread, state.supportVersion, state.view]).toEqual([3, 1, 'dm']);
  });

  it('hands the writes of several domains to the listeners as one update, each seeing the ones before', () => {
    const setView = ownSetter<ViewState>();
    const setChat = ownSetter<ChatState>();
    const listener = vi.fn();
    const stop = useApp.subscribe(listener);
    inOneWrite(() => {
      setView({ currentChannelId: 'c1' });
      setChat((state) => ({ unread: { [state.currentChannelId ?? '']: 2 } }));
      expect(useApp.getState().currentChannelId).toBeNull();
    });
    stop();
    expect(listener).toHaveBeenCalledTimes(1);
    expect([app().currentChannelId, app().unread]).toEqual(['c1', { c1: 2 }]);
  });

  it('drops the writes of one that fails', () => {
    const before = useApp.getState();
    expect(() =>
      inOneWrite(() => {
        ownSetter<ViewState>()({ supportUnread: 1 });
        throw new Error('halfway');
      }),
    ).toThrow('halfway');
    expect(app()).toBe(before);
  });

  it("refuses another slice's fields at compile time", () => {
    const chatPatch: Partial<ChatState> = { unread: {} };
    const refused = [
      // @ts-expect-error: `unread` belongs to the chat slice
      { unread: {} } satisfies OwnUpdate<ViewState>,
      // @ts-expect-error: a returned patch is held to the same fields
      (() => ({ view: 'dm', unread: {} })) satisfies OwnUpdate<ViewState>,
      // @ts-expect-error: so is a spread patch of another slice
      { ...chatPatch, view: 'dm' } satisfies OwnUpdate<ViewState>,
    ];
    expect(refused).toHaveLength(3);
  });
});
