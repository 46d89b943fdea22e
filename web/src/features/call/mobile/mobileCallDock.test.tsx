import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionCore } from '../../../services/session/sessionCore';
import { useSession } from '../../../services/session/useSession';
import { useApp } from '../../../store/core/useApp';
import { useVoice, type Participant } from '../../../store/voice';
import { MobileCallDock } from './MobileCallDock';

vi.mock('../../../kit/narrow', () => ({ useNarrow: () => true }));

const ME = '76561198000000001';
const ROOM = 'voice1';
const initialVoice = useVoice.getState();
const initialApp = useApp.getState();
const initialSession = useSession.getState();

const voiceState = (id: string, extra: Record<string, unknown> = {}) => ({ id, name: id === ME ? 'Алиса' : `Гость ${id.slice(-1)}`, avatar: null, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false, ...extra });
const participant = (identity: string, extra: Partial<Participant> = {}): Participant => ({ identity, speaking: false, muted: false, sharingScreen: false, camOn: false, volume: 1, volumeBlocked: null, isLocal: identity === ME, ...extra });
const guest = (n: number) => `7656119800000010${n}`;

function inCall(people: string[], voice: Record<string, unknown> = {}, participants?: Participant[]) {
  act(() => {
    useApp.setState({ voiceStates: { [ROOM]: people.map((id) => voiceState(id)) } } as never);
    useVoice.setState({ channelId: ROOM, channelName: 'Гостиная', kind: 'channel', guildId: 'g1', connected: true, participants: participants ?? people.map((id) => participant(id)), ...voice } as never);
  });
}

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  useSession.setState({ status: 'in', user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {} } } as never);
  sessionCore.lifetime = { epoch: sessionCore.epoch, actor: ME } as never;
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  useVoice.setState(initialVoice, true);
  useApp.setState(initialApp, true);
  useSession.setState(initialSession, true);
  sessionCore.lifetime = null;
  document.documentElement.removeAttribute('data-callbar');
});

describe('the phone call dock', () => {
  it('a deafened user cannot hold to talk, and hiding the page lets go of a held key', () => {
    const pushToTalk = vi.fn();
    inCall([ME], { inputMode: 'ptt', selfDeafened: true, pushToTalk });
    const { rerender } = render(<MobileCallDock />);
    const talk = screen.getByRole('button', { name: 'Говорить (удерживайте)' }) as HTMLButtonElement;
    expect(talk.disabled).toBe(true);
    fireEvent.pointerDown(talk, { pointerId: 1 });
    expect(pushToTalk).not.toHaveBeenCalled();

    act(() => useVoice.setState({ selfDeafened: false } as never));
    rerender(<MobileCallDock />);
    fireEvent.pointerDown(talk, { pointerId: 1 });
    expect(pushToTalk).toHaveBeenLastCalledWith(true);
    expect(talk.textContent).toBe('Говорите');
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    delete (document as { visibilityState?: string }).visibilityState;
    expect(pushToTalk).toHaveBeenLastCalledWith(false);
  });

  it('receives four of five cameras', () => {
    const people = [ME, guest(1), guest(2), guest(3), guest(4), guest(5)];
    inCall(people, {}, people.map((id) => participant(id, { camOn: id !== ME })));
    render(<MobileCallDock />);
    expect(useVoice.getState().receivedCameras).toEqual([guest(1), guest(2), guest(3), guest(4)]);
  });

  it('folds into the mini bar and marks the page, and a request to open the call unfolds it', () => {
    inCall([ME]);
    render(<MobileCallDock />);
    fireEvent.click(screen.getByRole('button', { name: 'Свернуть звонок' }));
    expect(document.documentElement.getAttribute('data-callbar')).toBe('mini');
    expect(screen.getByRole('button', { name: 'Развернуть звонок' }).textContent).toContain('Вы в звонке · нажмите, чтобы открыть');
    act(() => useApp.setState((state) => ({ callOverlayNonce: state.callOverlayNonce + 1 }) as never));
    expect(document.documentElement.hasAttribute('data-callbar')).toBe(false);
    expect(document.querySelector('.mc-dock')).toBeTruthy();
  });
});
