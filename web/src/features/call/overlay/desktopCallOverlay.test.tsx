import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import * as store from '../../../store';
import { useApp } from '../../../store/core/useApp';
import { useVoice, type Participant } from '../../../store/voice';
import { useCallOverlayExpanded } from '../../../window/callOverlayExpanded';
import { BORIS, callTestWorld, ME, participant, voiceState } from '../callWorldForTests';
import { DesktopCallOverlay } from './DesktopCallOverlay';

// The chat view is its own chunk; here a stand-in names the channel it shows.
vi.mock('../../../kit/chunks', async (original) => ({
  ...(await original<typeof import('../../../kit/chunks')>()),
  chunkPart: () => ({ channelId }: { channelId: string }) => <div data-chat-of={channelId} />,
}));

const ROOM = 'voice1';
const GUILD = 'g1';

callTestWorld({ stage: true });

const stream = (id: string) => ({ id, getVideoTracks: () => [] }) as unknown as MediaStream;

function inGuildCall(people: ReturnType<typeof voiceState>[], participants: Participant[], app: Record<string, unknown> = {}) {
  act(() => {
    useApp.setState({ voiceStates: { [ROOM]: people }, ...app } as never);
    useVoice.setState({ channelId: ROOM, channelName: 'Гостиная', kind: 'channel', guildId: GUILD, connected: true, participants } as never);
  });
}

const overlay = () => document.querySelector<HTMLElement>('.dc-overlay');
const tile = (id: string) => document.querySelector<HTMLElement>(`.call-tile[data-identity="${id}"]`);

describe('the expanded call overlay', () => {
  it('alone in a guild call shows the invite tile, which leaves when a second person joins', () => {
    inGuildCall([voiceState(ME, 'Алиса')], [participant(ME)]);
    render(<DesktopCallOverlay expanded onCollapse={() => undefined} />);
    expect(screen.getByRole('button', { name: 'Пригласить в голосовой чат' })).toBeTruthy();
    expect(screen.getByRole('region').getAttribute('aria-label')).toBe('Гостиная, 1 человек');
    inGuildCall([voiceState(ME, 'Алиса'), voiceState(BORIS, 'Борис')], [participant(ME), participant(BORIS)]);
    expect(screen.queryByRole('button', { name: 'Пригласить в голосовой чат' })).toBeNull();
    expect(screen.getByRole('region').getAttribute('aria-label')).toBe('Гостиная, 2 человека');
  });

  it('lists the room participants while the store has no voice states for the call', () => {
    inGuildCall([], [participant(ME, { name: 'Алиса' }), participant(BORIS, { name: 'Борис' })]);
    render(<DesktopCallOverlay expanded onCollapse={() => undefined} />);
    expect(tile(ME)).toBeTruthy();
    expect(tile(BORIS)?.textContent).toContain('Борис');
  });

  it('draws nothing while collapsed, out of a call, or without a channel', () => {
    inGuildCall([voiceState(ME, 'Алиса')], [participant(ME)]);
    const { rerender } = render(<DesktopCallOverlay expanded={false} onCollapse={() => undefined} />);
    expect(overlay()).toBeNull();
    act(() => useVoice.setState({ connected: false, channelId: null } as never));
    rerender(<DesktopCallOverlay expanded onCollapse={() => undefined} />);
    expect(overlay()).toBeNull();
  });

  it('a camera request focuses that camera once; the chat button opens the channel chat', () => {
    inGuildCall([voiceState(ME, 'Алиса'), voiceState(BORIS, 'Борис', { cam: true })], [participant(ME), participant(BORIS, { camOn: true, cam: stream('b') })], {
      guild: { id: GUILD, channels: [{ id: ROOM, name: 'Гостиная', type: 'voice' }], members: [] },
    });
    render(<DesktopCallOverlay expanded onCollapse={() => undefined} />);
    act(() => store.openCallOverlay({ кадр: BORIS }));
    expect(useApp.getState().просьбаНакладке).toBeNull();
    expect(document.querySelector('.dc-main')?.hasAttribute('data-focus')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Открыть чат' }));
    expect(document.querySelector(`[data-chat-of="${ROOM}"]`)).toBeTruthy();
    expect(screen.getByRole('complementary', { name: 'Чат канала «Гостиная»' })).toBeTruthy();
  });

  it('the collapse button folds the overlay through the frame', () => {
    inGuildCall([voiceState(ME, 'Алиса')], [participant(ME)]);
    const onCollapse = vi.fn();
    render(<DesktopCallOverlay expanded onCollapse={onCollapse} />);
    fireEvent.click(screen.getByRole('button', { name: 'Свернуть звонок' }));
    expect(onCollapse).toHaveBeenCalledOnce();
  });
});

describe('when the frame expands the overlay', () => {
  it('opens on a request, folds when a channel chat is shown in the frame, and when the call ends', () => {
    inGuildCall([voiceState(ME, 'Алиса')], [participant(ME)]);
    const { result } = renderHook(() => useCallOverlayExpanded());
    expect(result.current.expanded).toBe(false);
    act(() => store.openCallOverlay());
    expect(result.current.expanded).toBe(true);
    act(() => useApp.setState((state) => ({ voiceChatShownNonce: state.voiceChatShownNonce + 1 }) as never));
    expect(result.current.expanded).toBe(false);
    act(() => store.openCallOverlay());
    act(() => useVoice.setState({ connected: false, channelId: null } as never));
    expect(result.current.expanded).toBe(false);
  });

  it('stays folded during a move to another channel and opens when it settles in the open lobby', () => {
    inGuildCall([voiceState(ME, 'Алиса')], [participant(ME)], { view: 'guild', currentGuildId: GUILD });
    const { result } = renderHook(() => useCallOverlayExpanded());
    act(() => store.openCallOverlay());
    act(() => {
      useVoice.setState({ переходВ: { channelId: 'voice2', guildId: GUILD } } as never);
    });
    expect(result.current.expanded).toBe(false);
    act(() => {
      useApp.setState({ прихожие: { [GUILD]: { channelId: 'voice2', причина: null } } } as never);
      useVoice.setState({ переходВ: null, channelId: 'voice2' } as never);
    });
    expect(result.current.expanded).toBe(true);
  });

  it('collapsing closes the lobby of the call guild', () => {
    inGuildCall([voiceState(ME, 'Алиса')], [participant(ME)], { view: 'guild', currentGuildId: GUILD, прихожие: { [GUILD]: { channelId: ROOM, причина: null } } });
    const { result } = renderHook(() => useCallOverlayExpanded());
    act(() => store.openCallOverlay());
    act(() => result.current.collapse());
    expect(result.current.expanded).toBe(false);
    expect(useApp.getState().прихожие[GUILD]).toBeUndefined();
  });
});
