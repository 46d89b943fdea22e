import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useApp } from '../../../store/core/useApp';
import { useVoice } from '../../../store/voice';
import { callTestWorld, ME } from '../callWorldForTests';
import { VoiceLobby } from './VoiceLobby';

vi.mock('../../../kit/chunks', async (original) => ({
  ...(await original<typeof import('../../../kit/chunks')>()),
  chunkPart: () => () => <textarea aria-label="Сообщение" />,
}));

const GUILD = 'g1';
const ROOM = 'voice1';

const person = (n: number) => ({ id: `7656119800000010${n}`, name: `Гость ${n}`, avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false });
const room = (extra: Record<string, unknown> = {}) => ({ id: ROOM, name: 'Гостиная', type: 'voice', ...extra });

function guildWith(channels: Record<string, unknown>[], app: Record<string, unknown> = {}) {
  act(() => {
    useApp.setState({ view: 'guild', currentGuildId: GUILD, guild: { id: GUILD, ownerId: 'other', channels, members: [], me: { owner: false, permissions: 0 } }, прихожие: { [GUILD]: { channelId: ROOM, причина: null } }, ...app } as never);
  });
}

const joinButton = () => document.querySelector<HTMLButtonElement>('.voice-lobby-join')!;

callTestWorld({ now: new Date('2026-12-18T10:00:00Z') });

describe('the voice lobby', () => {
  it('closes itself at once for a channel that is gone', () => {
    guildWith([]);
    render(<VoiceLobby guildId={GUILD} channelId={ROOM} причина={null} canManage={false} />);
    expect(document.querySelector('.voice-lobby')).toBeNull();
    expect(useApp.getState().прихожие[GUILD]).toBeUndefined();
  });

  it('a time-out that ran out is lifted: its text changes and the button works', () => {
    guildWith([room()], { timeouts: { [ME]: '2026-12-18T10:00:30Z' } });
    const join = vi.fn(() => Promise.resolve());
    act(() => useVoice.setState({ join } as never));
    render(<VoiceLobby guildId={GUILD} channelId={ROOM} причина="тайм-аут" canManage={false} />);
    expect(screen.getByText('Вам выдали тайм-аут — звонок завершён.')).toBeTruthy();
    expect(joinButton().getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(joinButton());
    expect(join).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(31_000));
    expect(screen.getByText('Тайм-аут снят — можно вернуться в канал.')).toBeTruthy();
    expect(joinButton().hasAttribute('aria-disabled')).toBe(false);
    fireEvent.click(joinButton());
    expect(join).toHaveBeenCalledWith(ROOM, 'Гостиная', 'channel', undefined, expect.objectContaining({ входРешён: expect.any(Function) }));
  });

  it('a full room refuses a member but never a manager or someone already inside', () => {
    guildWith([room({ userLimit: 2 })], { voiceStates: { [ROOM]: [person(1), person(2)] } });
    const { rerender } = render(<VoiceLobby guildId={GUILD} channelId={ROOM} причина={null} canManage={false} />);
    expect(screen.getByRole('status').textContent).toBe('Комната заполнена — 2 из 2');
    expect(joinButton().getAttribute('aria-describedby')).toBe(screen.getByRole('status').id);
    rerender(<VoiceLobby guildId={GUILD} channelId={ROOM} причина={null} canManage />);
    expect(screen.queryByRole('status')).toBeNull();
    act(() => useApp.setState({ voiceStates: { [ROOM]: [person(1), { ...person(2), id: ME }] } } as never));
    rerender(<VoiceLobby guildId={GUILD} channelId={ROOM} причина={null} canManage={false} />);
    expect(screen.queryByRole('status')).toBeNull();
    expect(joinButton().textContent).toBe('Перенести звонок сюда');
    expect(screen.getByText('Вы и Гость 1 — сейчас в канале')).toBeTruthy();
  });

  it('seven people show six faces and "+1"', () => {
    guildWith([room()], { voiceStates: { [ROOM]: [1, 2, 3, 4, 5, 6, 7].map(person) } });
    render(<VoiceLobby guildId={GUILD} channelId={ROOM} причина={null} canManage={false} />);
    expect(document.querySelectorAll('.voice-lobby-face')).toHaveLength(6);
    expect(document.querySelector('.voice-lobby-more')?.textContent).toBe('+1');
    expect(screen.getByText('Гость 1, Гость 2 и ещё 5 — сейчас в канале')).toBeTruthy();
  });

  it('Escape closes the lobby, but not from inside its chat', () => {
    guildWith([room()], { чатГолосового: ROOM });
    render(<VoiceLobby guildId={GUILD} channelId={ROOM} причина={null} canManage={false} />);
    const composer = screen.getByRole('textbox', { name: 'Сообщение' });
    composer.focus();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(useApp.getState().прихожие[GUILD]).toBeDefined();
    joinButton().focus();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(useApp.getState().прихожие[GUILD]).toBeUndefined();
  });
});
