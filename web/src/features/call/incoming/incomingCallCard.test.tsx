import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store/core/useApp';
import { provideCallQuestions, useVoice } from '../../../store/voice';
import { IncomingCallCard } from './IncomingCallCard';

vi.mock('../../../store/chat/channelSelection', async (original) => ({
  ...(await original<typeof import('../../../store/chat/channelSelection')>()),
  selectDm: vi.fn(),
}));

const ME = '76561198000000001';
const CALLER = '76561198000000002';
const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null });
const DM = { id: 'dm1', type: 'dm', name: null, icon: null, members: [member(ME, 'Алиса'), member(CALLER, 'Борис')] };
const GROUP = { id: 'grp1', type: 'group', name: 'Походники', icon: null, members: [member(ME, 'Алиса'), member(CALLER, 'Борис'), member('76561198000000003', 'Вера')] };
const initialVoice = useVoice.getState();
const initialApp = useApp.getState();
const initialSession = useSession.getState();
let undo: (() => void) | null = null;

function ring(channelId: string) {
  act(() => useApp.setState({ dms: [DM, GROUP], incomingCall: { channelId, callId: 'c1', ringAt: 1, from: { id: CALLER, name: 'Борис', avatar: null } } } as never));
}

beforeEach(() => {
  useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
});

afterEach(() => {
  cleanup();
  undo?.();
  undo = null;
  useVoice.setState(initialVoice, true);
  useApp.setState(initialApp, true);
  useSession.setState(initialSession, true);
  sessionCore.lifetime = null;
});

describe('the incoming call card', () => {
  it.each([
    { channelId: 'dm1', dialog: 'Входящий звонок: Борис', alert: 'Входящий звонок: Борис', what: 'Входящий звонок…' },
    { channelId: 'grp1', dialog: 'Входящий звонок: Борис', alert: 'Борис звонит в «Походники»', what: 'Звонок в «Походники»' },
  ])('names the call in $channelId', ({ channelId, dialog, alert, what }) => {
    render(<IncomingCallCard />);
    ring(channelId);
    expect(screen.getByRole('dialog', { name: dialog })).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe(alert);
    expect(screen.getByText(what)).toBeTruthy();
  });

  it('draws nothing for a call without its caller', () => {
    render(<IncomingCallCard />);
    act(() => useApp.setState({ incomingCall: { channelId: 'dm1' } } as never));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('two quick presses on "Ответить" ask once and join once, into the conversation by its name', async () => {
    const asked: string[] = [];
    let answer: (go: boolean) => void = () => {};
    undo = provideCallQuestions({
      switchCall: (message) => (asked.push(message), new Promise((resolve) => (answer = (go) => resolve({ go, askAgain: true })))),
      enterBesideIgnored: async () => true,
    });
    const join = vi.fn(() => new Promise<void>(() => {}));
    useVoice.setState({ join, connected: true, channelId: 'voice1', channelName: 'Гостиная', kind: 'channel' } as never);
    useApp.setState({ channelGuild: { voice1: 'g1' } } as never);
    render(<IncomingCallCard />);
    ring('dm1');
    const button = screen.getByRole('button', { name: 'Ответить' });
    fireEvent.click(button);
    fireEvent.click(button);
    await act(async () => answer(true));
    expect(asked).toHaveLength(1);
    expect(join).toHaveBeenCalledTimes(1);
    expect(join).toHaveBeenCalledWith('dm1', 'Борис', 'dm', undefined, { сменаРешена: true });
    expect(useApp.getState().incomingCall).toBeNull();
  });

  it('answering from a guild channel asks first; refusing keeps the call and the card', async () => {
    const asked: string[] = [];
    undo = provideCallQuestions({ switchCall: async (message) => (asked.push(message), { go: false, askAgain: true }), enterBesideIgnored: async () => true });
    const join = vi.fn(() => Promise.resolve());
    useVoice.setState({ join, connected: true, channelId: 'voice1', channelName: 'Гостиная', kind: 'channel' } as never);
    useApp.setState({ channelGuild: { voice1: 'g1' } } as never);
    render(<IncomingCallCard />);
    ring('dm1');
    fireEvent.click(screen.getByRole('button', { name: 'Ответить' }));
    await act(async () => {});
    expect(asked).toEqual(['Сейчас вы в «Гостиная». Переход в «Борис» завершит этот разговор.']);
    expect(join).not.toHaveBeenCalled();
    expect(useVoice.getState().channelId).toBe('voice1');
    expect(screen.getByRole('dialog', { name: 'Входящий звонок: Борис' })).toBeTruthy();
  });

  it('"Отклонить" takes the card away', () => {
    render(<IncomingCallCard />);
    ring('dm1');
    fireEvent.click(screen.getByRole('button', { name: 'Отклонить' }));
    expect(useApp.getState().incomingCall).toBeNull();
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
