// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useApp } from '../core/useApp';
import { setCurrentRoom } from './currentRoom';
import { callsOf, fakeRoomFactory, type FakeRoomRecord } from './fakeRoomForTests';
import type { RoomHandlers } from './roomSeam';
import { initialVoiceFields } from './state';
import { readStoredSettings } from './storedSettings';
import { useVoice } from './useVoice';

const NOTHING = 'Сейчас никто не передаёт звук — сбрасывать нечего';
let record: FakeRoomRecord;

function roomResetting(answers: number[]): void {
  record = { handlers: null, calls: [] };
  setCurrentRoom(fakeRoomFactory(record, { resetJitterBuffers: () => (record.calls.push(['resetJitterBuffers']), answers.shift() ?? 0) })({} as RoomHandlers));
}

const notices = () => useApp.getState().toasts.filter((toast) => toast.id === 'voice-buffer-reset');

beforeEach(() => {
  vi.useFakeTimers();
  useApp.setState({ toasts: [] });
  useVoice.setState({ ...initialVoiceFields(readStoredSettings(), null), connected: true });
});

afterEach(() => {
  vi.runOnlyPendingTimers();
  vi.useRealTimers();
  setCurrentRoom(null);
});

describe('resetBuffer', () => {
  it('rests the button for 4 s after a reset and ignores presses meanwhile', () => {
    roomResetting([2, 1]);
    useVoice.getState().resetBuffer();
    expect(useVoice.getState().bufferResetBusy).toBe(true);
    vi.advanceTimersByTime(3999);
    useVoice.getState().resetBuffer();
    expect([callsOf(record, 'resetJitterBuffers').length, useVoice.getState().bufferResetBusy]).toEqual([1, true]);
    vi.advanceTimersByTime(1);
    expect(useVoice.getState().bufferResetBusy).toBe(false);
    useVoice.getState().resetBuffer();
    expect(callsOf(record, 'resetJitterBuffers')).toHaveLength(2);
    expect(notices()).toEqual([]);
  });

  it('says nothing was reset at most every 2 s and stays free', () => {
    roomResetting([]);
    useVoice.getState().resetBuffer();
    expect(notices()).toMatchObject([{ authorName: 'Буфер приёма', preview: NOTHING }]);
    useApp.setState({ toasts: [] });
    vi.advanceTimersByTime(1999);
    useVoice.getState().resetBuffer();
    expect([notices().length, useVoice.getState().bufferResetBusy]).toEqual([0, false]);
    vi.advanceTimersByTime(1);
    useVoice.getState().resetBuffer();
    expect(notices()).toHaveLength(1);
    expect(callsOf(record, 'resetJitterBuffers')).toHaveLength(3);
  });

  it.each([
    ['not connected', false],
    ['already busy', true],
  ])('does nothing when %s', (_name, connected) => {
    roomResetting([1]);
    useVoice.setState(connected ? { bufferResetBusy: true } : { connected: false });
    useVoice.getState().resetBuffer();
    expect(callsOf(record, 'resetJitterBuffers')).toEqual([]);
  });
});
