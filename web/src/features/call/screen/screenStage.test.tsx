import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as store from '../../../store';
import { setCurrentRoom } from '../../../store/voice/currentRoom';
import { provideScreenEngine, useVoice, type Participant, type ScreenRoom, type VoiceRoom } from '../../../store/voice';
import { ScreenShareStage } from './ScreenShareStage';
import { ScreenShareTile } from './ScreenShareTile';
import { pinchScale, snapCorner, storedCorner } from './stageRules';
import { useScreenView } from './useScreenView';

const ROOM = {} as VoiceRoom;
const initialVoice = useVoice.getState();
const initialView = useScreenView.getState();
const participant = (identity: string, extra: Partial<Participant> = {}): Participant => ({
  identity,
  name: identity === 'me' ? 'Алиса' : identity === 'bob' ? 'Борис' : 'Ева',
  speaking: false,
  muted: false,
  sharingScreen: true,
  camOn: false,
  volume: 1,
  volumeBlocked: null,
  isLocal: identity === 'me',
  ...extra,
});

let engine: { [K in keyof ScreenRoom]: ReturnType<typeof vi.fn> };
let undo: () => void;

function inCall(participants: Participant[], voice: Record<string, unknown> = {}) {
  act(() => useVoice.setState({ connected: true, channelId: 'v1', channelName: 'Общий', kind: 'channel', participants, ...voice } as never));
}

beforeEach(() => {
  vi.spyOn(document, 'hasFocus').mockReturnValue(true);
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
  localStorage.clear();
  engine = Object.fromEntries(
    ['setScreenActive', 'setScreenPaused', 'setOwnScreenPreviewPaused', 'setScreenAudioFocus', 'setScreenQuality', 'screenTrackId', 'переподключитьПоказ'].map((name) => [name, vi.fn(() => null)]),
  ) as never;
  undo = provideScreenEngine({ of: () => engine as unknown as ScreenRoom, нативныйПоказДоступен: () => false, shareAvailable: () => true });
  setCurrentRoom(ROOM);
});

afterEach(() => {
  cleanup();
  undo();
  setCurrentRoom(null);
  act(() => {
    useVoice.setState(initialVoice, true);
    useScreenView.setState(initialView, true);
  });
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('which shares the page receives', () => {
  it('focusing one sharer disables every other share', () => {
    inCall([participant('bob'), participant('eve')]);
    render(
      <>
        <ScreenShareTile identity="bob" name="Борис" />
        <ScreenShareTile identity="eve" name="Ева" />
        <ScreenShareStage />
      </>,
    );
    expect(engine.setScreenActive).toHaveBeenLastCalledWith(null);
    fireEvent.click(screen.getByRole('button', { name: 'Открыть экран Ева' }));
    expect(engine.setScreenActive).toHaveBeenLastCalledWith('eve');
    expect(useVoice.getState().смотрюПоказ).toBe('eve');
    expect(screen.getByRole('button', { name: 'Экран открыт крупно: Ева' })).toBeTruthy();
  });

  it('with two remote sharers and one hidden, only the other one is received', () => {
    inCall([participant('bob'), participant('eve')]);
    render(
      <>
        <ScreenShareTile identity="bob" name="Борис" />
        <ScreenShareTile identity="eve" name="Ева" />
        <ScreenShareStage />
      </>,
    );
    act(() => useScreenView.getState().hide('bob'));
    expect(engine.setScreenActive).toHaveBeenLastCalledWith('eve');
    expect(screen.getByRole('button', { name: 'Вернуть показ: Борис' })).toBeTruthy();
  });

  it('hiding the only share pauses its reception and its sound; restoring resumes them', () => {
    inCall([participant('bob')]);
    render(<ScreenShareStage />);
    expect(engine.setScreenPaused).toHaveBeenLastCalledWith(false);
    fireEvent.click(screen.getByRole('button', { name: 'Скрыть показ и его звук' }));
    expect(engine.setScreenPaused).toHaveBeenLastCalledWith(true);
    expect(engine.setScreenAudioFocus).toHaveBeenLastCalledWith(null);
    fireEvent.click(screen.getByRole('button', { name: 'Вернуть показ экрана и его звук' }));
    expect(engine.setScreenPaused).toHaveBeenLastCalledWith(false);
    expect(engine.setScreenAudioFocus).toHaveBeenLastCalledWith('bob');
  });
});

describe('what the stage shows', () => {
  it('the own native share shows "Ваш стрим идёт" and no preview', () => {
    inCall([participant('me')], { screenSharing: true, screenSource: { name: 'Редактор', icon: null, kind: 'window', process: 'notes.exe' } });
    render(<ScreenShareStage />);
    expect(screen.getByText('Ваш стрим идёт')).toBeTruthy();
    expect(document.querySelector('video')).toBeNull();
    expect(screen.getByRole('button', { name: 'Остановить демонстрацию' })).toBeTruthy();
  });

  it('the own native share shows its picture once the page receives it', () => {
    inCall([participant('me', { screen: { id: 'own' } as unknown as MediaStream })], { screenSharing: true, screenSource: { name: 'Экран 1', icon: null, kind: 'screen', process: null } });
    render(<ScreenShareStage />);
    expect(document.querySelector('video')).toBeTruthy();
    expect(screen.queryByText('Ваш стрим идёт')).toBeNull();
  });

  it('a picture missing for its wait says why it cannot be shown', () => {
    inCall([participant('bob', { показНеПолучен: 'Картинка демонстрации не пришла вовремя. Переподключите показ.' })]);
    render(<ScreenShareStage />);
    expect(screen.getByText('Демонстрация недоступна')).toBeTruthy();
    expect(screen.getByText('Картинка демонстрации не пришла вовремя. Переподключите показ.')).toBeTruthy();
  });

  it('a stalled picture offers a reconnect, then waits', () => {
    vi.useFakeTimers();
    inCall([participant('bob', { показСтоит: true, screen: { id: 's' } as unknown as MediaStream })]);
    render(<ScreenShareStage />);
    fireEvent.click(screen.getByRole('button', { name: 'Картинка не обновляется — переподключить показ' }));
    expect(engine.переподключитьПоказ).toHaveBeenCalledWith('bob');
    expect(screen.getByRole('button', { name: 'Переподключаю показ…' })).toHaveProperty('disabled', true);
    act(() => vi.advanceTimersByTime(4000));
    expect(screen.getByRole('button', { name: 'Картинка не обновляется — переподключить показ' })).toBeTruthy();
    vi.useRealTimers();
  });

  it('the receive quality switches between full and lowered', () => {
    inCall([participant('bob')]);
    render(<ScreenShareStage />);
    fireEvent.click(screen.getByRole('button', { name: 'Качество приёма: Полное. Переключить на Сниженное' }));
    expect(engine.setScreenQuality).toHaveBeenCalledWith('bob', 'low');
    expect(screen.getByRole('button', { name: 'Качество приёма: Сниженное. Переключить на Полное' })).toBeTruthy();
  });

  it('in full screen a strip lists the call\'s people with their marks and publishes its height', () => {
    vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
    inCall([participant('bob')]);
    const person = (id: string, name: string, extra: Partial<store.VoiceUser> = {}) => ({ id, name, muted: false, deafened: false, sharing: false, cam: false, srvMuted: false, srvDeafened: false, ...extra });
    act(() => store.useApp.setState({ voiceStates: { v1: [person('bob', 'Борис', { sharing: true }), person('eve', 'Ева', { muted: true }), person('ann', 'Аня', { deafened: true })] } }));
    render(<ScreenShareStage />);
    expect(screen.queryByRole('list', { name: 'Участники звонка' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Развернуть показ' }));
    const strip = screen.getByRole('list', { name: 'Участники звонка' });
    expect([...strip.querySelectorAll('.ss-person-label')].map((label) => label.textContent)).toEqual(['Борис', 'Ева', 'Аня']);
    expect(screen.getByRole('img', { name: 'Показывает экран' })).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Микрофон выключен' })).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Звук выключен' })).toBeTruthy();
    expect(document.documentElement.style.getPropertyValue('--ss-viewers-h')).toBe('0px');
    fireEvent.click(screen.getByRole('button', { name: 'Свернуть показ' }));
    expect(document.documentElement.style.getPropertyValue('--ss-viewers-h')).toBe('');
    act(() => store.useApp.setState({ voiceStates: {} }));
  });

  it('draws nothing outside a call', () => {
    act(() => useVoice.setState({ participants: [participant('bob')] }));
    render(<ScreenShareStage />);
    expect(document.querySelector('.ss-stage')).toBeNull();
  });
});

describe('the floating picture', () => {
  it.each([['top-left'], ['nowhere'], [null]])('a stored corner %s', (stored) => {
    if (stored !== null) localStorage.setItem('quoval_pip_corner', stored);
    expect(storedCorner()).toBe(stored === 'top-left' ? 'top-left' : 'bottom-right');
  });

  it('two fingers scale the picture between 0.55 and 1.15', () => {
    expect([pinchScale(1, 100, 110), pinchScale(1, 100, 300), pinchScale(0.8, 100, 20), pinchScale(0.8, 0, 50)]).toEqual([1.1, 1.15, 0.55, 0.8]);
  });

  it('a fling to the upper left snaps there even when released right of the middle', () => {
    expect(snapCorner({ x: 700, y: 500 }, { width: 1000, height: 800 }, { vx: -0.5, vy: -0.4, ageMs: 30 })).toBe('top-left');
    expect(snapCorner({ x: 700, y: 500 }, { width: 1000, height: 800 }, { vx: -0.5, vy: -0.4, ageMs: 300 })).toBe('bottom-right');
  });
});
