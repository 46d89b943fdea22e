import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DmSummary } from '../../../shared/wire/people';
import { ME, setupFrameStore } from '../../../store/core/mediaStubForTests';
import { useApp } from '../../../store/core/useApp';
import { useVoice } from '../../../store/voice';
import { DmShortcuts } from './DmShortcuts';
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

describe('conversation shortcuts as the rail draws them', () => {
  const VERA = '76561198000000003';
  const GLEB = '76561198000000004';
  const member = (steamId64: string, name: string) => ({ steamId64, name, nickname: null, avatar: null });
  const talk = (id: string, type: 'dm' | 'group', name: string | null, members: ReturnType<typeof member>[]) => ({ id, type, name, icon: null, members }) as unknown as DmSummary;
  const seat = (id: string) => ({ id, name: id, avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false });
  setupFrameStore(() => ({
    dms: [talk('gr1', 'group', 'Поход', [member(ME, 'Алиса'), member(VERA, 'Вера'), member(GLEB, 'Глеб')]), talk('dm1', 'dm', null, [member(ME, 'Алиса'), member(VERA, 'Вера')])],
    unread: { dm1: 4 },
  }));
  afterEach(() => {
    cleanup();
    useVoice.setState({ channelId: null, connected: false, kind: null } as never);
  });

  it('labels the call by its place and the unread by "новые сообщения", and marks only the call live', () => {
    useApp.setState({ voiceStates: { gr1: [seat(ME), seat(VERA)] } as never });
    useVoice.setState({ channelId: 'gr1', connected: true, kind: 'dm' } as never);
    render(<DmShortcuts held={null} onOpen={() => undefined} />);
    const [call, unread] = screen.getAllByRole('button');
    expect([call.getAttribute('aria-label'), call.getAttribute('data-live')]).toEqual(['Поход, вы в разговоре группы · 2', 'true']);
    expect([unread.getAttribute('aria-label'), unread.getAttribute('data-live')]).toEqual(['Вера: новые сообщения', null]);
  });

  it('a one-to-one call reads "вы в звонке"', () => {
    useApp.setState({ unread: {}, voiceStates: { dm1: [seat(ME), seat(VERA)] } as never });
    useVoice.setState({ channelId: 'dm1', connected: true, kind: 'dm' } as never);
    render(<DmShortcuts held={null} onOpen={() => undefined} />);
    expect(screen.getByRole('button').getAttribute('aria-label')).toBe('Вера, вы в звонке');
  });
});
