import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetSheetHistory, useSheetHistory } from './sheetHistory';

const CHANNEL = '/channels/g1/c1';
const popped = () => new Promise<void>((resolve) => window.addEventListener('popstate', () => resolve(), { once: true }));
const turn = () => new Promise((resolve) => setTimeout(resolve, 0));
const sheet = () => (history.state as Record<string, unknown> | null)?.['quovalЛист'] ?? null;

function useSheets({ thread, members }: { thread: boolean; members: boolean }, closeThread: () => void, closeMembers: () => void) {
  useSheetHistory(thread ? 'thread:t1' : null, closeThread, `${location.origin}${CHANNEL}?thread=t1`);
  useSheetHistory(members ? 'thread-members:t1' : null, closeMembers);
}

describe('phone sheets in the history', () => {
  beforeEach(() => history.replaceState(null, '', `${CHANNEL}?thread=t1`));
  afterEach(resetSheetHistory);

  it('an open thread owns an entry at its address, the one below loses the thread; Back closes it', async () => {
    const close = vi.fn();
    const length = history.length;
    renderHook(() => useSheetHistory('thread:t1', close, `${location.origin}${CHANNEL}?thread=t1`));
    expect(history.length).toBe(length + 1);
    expect([location.pathname + location.search, sheet()]).toEqual([`${CHANNEL}?thread=t1`, 'thread:t1']);
    const back = popped();
    history.back();
    await back;
    expect(location.search).toBe('');
    expect(close).toHaveBeenCalledTimes(1);
  });

  it('closing the sheet steps back over its entry once; closing and opening in one turn keeps it', async () => {
    const view = renderHook(({ open }) => useSheetHistory(open ? 'thread:t1' : null, () => undefined), { initialProps: { open: true } });
    const length = history.length;
    view.rerender({ open: false });
    view.rerender({ open: true });
    await turn();
    expect([history.length, sheet()]).toEqual([length, 'thread:t1']);
    const back = popped();
    view.rerender({ open: false });
    await back;
    expect(sheet()).toBeNull();
  });

  it('a members sheet over the thread: Back closes only the members; closing both steps back twice at once', async () => {
    const closeThread = vi.fn();
    const closeMembers = vi.fn();
    const view = renderHook((open) => useSheets(open, closeThread, closeMembers), { initialProps: { thread: true, members: true } });
    let back = popped();
    history.back();
    await back;
    expect([closeMembers.mock.calls.length, closeThread.mock.calls.length, sheet()]).toEqual([1, 0, 'thread:t1']);
    view.rerender({ thread: true, members: true });
    view.rerender({ thread: true, members: false });
    view.rerender({ thread: true, members: true });
    await turn();
    expect(sheet()).toBe('thread-members:t1');
    back = popped();
    view.rerender({ thread: false, members: false });
    await back;
    expect(sheet()).toBeNull();
    expect(location.search).toBe('');
  });

  it('a sheet that gives way to another in the same turn hands over its entry', async () => {
    const browser = renderHook(({ open }) => useSheetHistory(open ? 'threads:c1' : null, () => undefined), { initialProps: { open: true } });
    const length = history.length;
    act(() => browser.rerender({ open: false }));
    renderHook(() => useSheetHistory('thread:t1', () => undefined, `${location.origin}${CHANNEL}?thread=t1`));
    await turn();
    expect([history.length, sheet(), location.search]).toEqual([length, 'thread:t1', '?thread=t1']);
  });
});
