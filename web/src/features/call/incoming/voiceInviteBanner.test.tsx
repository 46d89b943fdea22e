import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store/core/useApp';
import { VoiceInviteBanner } from './VoiceInviteBanner';

const enterVoiceInvite = vi.hoisted(() => vi.fn(async () => true));
vi.mock('../../../store/guilds/invitations', async (original) => ({ ...(await original<typeof import('../../../store/guilds/invitations')>()), enterVoiceInvite }));

const ME = '76561198000000001';
const BOB = '76561198000000002';
const invite = { from: { id: BOB, name: 'Борис', avatar: null }, channelId: 'v1', channelName: 'Лобби', guildId: 'g1', guildName: 'Клуб', guildIcon: null, code: 'abcd1234' };
const initialApp = useApp.getState();
const initialSession = useSession.getState();
const banner = () => screen.queryByRole('complementary', { name: 'Борис приглашает в голосовой канал' });

beforeEach(() => {
  useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
});

afterEach(() => {
  cleanup();
  enterVoiceInvite.mockClear();
  useApp.setState(initialApp, true);
  useSession.setState(initialSession, true);
});

describe('the voice invitation banner', () => {
  it('outside the guild it says joining adds the user, and enters through the invitation', () => {
    useApp.setState({ voiceInvite: invite, guilds: [] } as never);
    render(<VoiceInviteBanner />);
    expect(banner()?.textContent).toContain('Вы не на сервере «Клуб» — вход добавит вас на него.');
    fireEvent.click(screen.getByRole('button', { name: 'Присоединиться и зайти' }));
    expect(enterVoiceInvite).toHaveBeenCalledWith({ channelId: 'v1', channelName: 'Лобби', guildId: 'g1', guildName: 'Клуб', guildIcon: null, code: 'abcd1234' });
  });

  it.each(['Позже', 'Закрыть'])('"%s" puts it away', (label) => {
    useApp.setState({ voiceInvite: invite, guilds: [{ id: 'g1', name: 'Клуб' }] } as never);
    render(<VoiceInviteBanner />);
    expect(screen.getByRole('button', { name: 'Зайти' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(useApp.getState().voiceInvite).toBeNull();
    expect(banner()).toBeNull();
  });

  it('goes by itself once the user sits in that channel, joined on another device', () => {
    useApp.setState({ voiceInvite: invite, guilds: [{ id: 'g1', name: 'Клуб' }] } as never);
    render(<VoiceInviteBanner />);
    expect(banner()).toBeTruthy();
    act(() => useApp.setState({ voiceStates: { v1: [{ id: ME, name: 'Алиса', avatar: null }] } } as never));
    expect(banner()).toBeNull();
    expect(useApp.getState().voiceInvite).toBeNull();
  });
});
