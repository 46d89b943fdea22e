import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { InviteNudge, NUDGE_LEAVE_MS, NUDGE_RING_MS } from './InviteNudge';

const bar = () => screen.queryByRole('button', { name: /Пригласить в голосовой чат/ });
const leaving = () => bar()?.closest('.invite-nudge')?.getAttribute('data-leaving') === 'true';
let joins = 0;
const entry = () => ({ channelId: 'room', joinedAt: Date.now() - 1000 + joins++ });

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the voice-invite nudge', () => {
  it('runs its ring for 8 s, held while pointed at, slides out and does not come back for that entry', () => {
    const joined = entry();
    const view = render(<InviteNudge entry={joined} alone onInvite={() => undefined} />);
    expect(bar()).not.toBeNull();
    fireEvent.pointerEnter(bar()!.closest('.invite-nudge')!);
    act(() => vi.advanceTimersByTime(NUDGE_RING_MS + 1000));
    expect(leaving()).toBe(false);
    // Leaving starts the clock afresh.
    fireEvent.pointerLeave(bar()!.closest('.invite-nudge')!);
    act(() => vi.advanceTimersByTime(NUDGE_RING_MS - 100));
    expect(leaving()).toBe(false);
    act(() => vi.advanceTimersByTime(100));
    expect(leaving()).toBe(true);
    act(() => vi.advanceTimersByTime(NUDGE_LEAVE_MS));
    expect(bar()).toBeNull();
    view.unmount();
    render(<InviteNudge entry={joined} alone onInvite={() => undefined} />);
    expect(bar()).toBeNull();
  });

  it('slides out when someone comes in, and on «Скрыть»', () => {
    const view = render(<InviteNudge entry={entry()} alone onInvite={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Скрыть приглашение' }));
    expect(leaving()).toBe(true);
    const next = entry();
    view.rerender(<InviteNudge key="next" entry={next} alone onInvite={() => undefined} />);
    expect(leaving()).toBe(false);
    view.rerender(<InviteNudge key="next" entry={next} alone={false} onInvite={() => undefined} />);
    expect(leaving()).toBe(true);
  });

  it('is offered only within 30 s of the entry and opens the invite under itself', () => {
    render(<InviteNudge entry={{ channelId: 'room', joinedAt: Date.now() - 31_000 }} alone onInvite={() => undefined} />);
    expect(bar()).toBeNull();
    cleanup();
    const onInvite = vi.fn();
    const view = render(<InviteNudge entry={{ channelId: 'room', joinedAt: Date.now() }} alone={false} onInvite={onInvite} />);
    act(() => vi.advanceTimersByTime(10_000));
    view.rerender(<InviteNudge entry={{ channelId: 'room', joinedAt: Date.now() - 10_000 }} alone onInvite={onInvite} />);
    fireEvent.click(bar()!);
    expect(onInvite).toHaveBeenCalledWith(expect.any(Number), expect.any(Number));
  });
});
