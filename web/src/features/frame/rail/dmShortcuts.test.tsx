import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DmSummary } from '../../../shared/wire/people';
import { dmShortcuts } from './dmShortcuts';
import { LEAVING_MS, useLeaving } from './useLeaving';

const dm = (n: number) => ({ id: `dm${n}`, type: 'dm', members: [] }) as unknown as DmSummary;
const ordered = Array.from({ length: 9 }, (_, i) => dm(i + 1));
const ids = (list: { dm: DmSummary }[]) => list.map((entry) => entry.dm.id);
const unreadAll = Object.fromEntries(ordered.map((entry) => [entry.id, 1]));

describe('conversation shortcuts on the rail', () => {
  it.each([
    ['the unread, unmuted ones in order, six at most', { unread: unreadAll, muted: (id: string) => id === 'dm2', callId: null, held: null }, ['dm1', 'dm3', 'dm4', 'dm5', 'dm6', 'dm7']],
    ['the call first, even without unread', { unread: { dm1: 1 }, muted: () => false, callId: 'dm9', held: null }, ['dm9', 'dm1']],
    ['the held one takes the sixth place', { unread: unreadAll, muted: () => false, callId: null, held: 'dm8' }, ['dm1', 'dm2', 'dm3', 'dm4', 'dm5', 'dm8']],
    ['a held one already listed stays where it is', { unread: { dm2: 3 }, muted: () => false, callId: null, held: 'dm2' }, ['dm2']],
  ])('%s', (_, input, expected) => {
    expect(ids(dmShortcuts({ ordered, ...input }))).toEqual(expected);
  });

  it('marks only the conversation of the call', () => {
    expect(dmShortcuts({ ordered, unread: { dm1: 2 }, muted: () => false, callId: 'dm3', held: null }).map((entry) => [entry.dm.id, entry.звонок, entry.счёт])).toEqual([
      ['dm3', true, 0],
      ['dm1', false, 2],
    ]);
  });
});

describe('entries leaving a list', () => {
  afterEach(() => vi.useRealTimers());
  function List({ items }: { items: string[] }) {
    const shown = useLeaving(items, (item) => item);
    return <p>{shown.map(({ item, leaving }) => (leaving ? `(${item})` : item)).join(' ')}</p>;
  }

  it('keeps a dropped entry in its place for a moment, and a second drop does not cut the first short', () => {
    vi.useFakeTimers();
    const { container, rerender } = render(<List items={['a', 'b', 'c']} />);
    rerender(<List items={['a', 'c']} />);
    expect(container.textContent).toBe('a (b) c');
    act(() => void vi.advanceTimersByTime(LEAVING_MS / 2));
    rerender(<List items={['c']} />);
    expect(container.textContent).toBe('(a) (b) c');
    act(() => void vi.advanceTimersByTime(LEAVING_MS / 2));
    expect(container.textContent).toBe('(a) c');
    act(() => void vi.advanceTimersByTime(LEAVING_MS));
    expect(container.textContent).toBe('c');
  });
});
