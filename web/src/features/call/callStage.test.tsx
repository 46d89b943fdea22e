import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../services/session/useSession';
import { showBubble, useSoundBubbles } from '../../store';
import { useApp } from '../../store/core/useApp';
import { provideScreenEngine, useVoice, type Participant } from '../../store/voice';
import { useGuildWindows } from '../../window/guildWindows';
import type { ReactElement } from 'react';
import { CallStage } from './CallStage';
import { VoiceBar } from './VoiceBar';
import { useLingeringList } from './lingeringList';
import { BORIS, callTestWorld, ME, participant, voiceState } from './callWorldForTests';

// The settings window is its own chunk; here a stand-in names the section it was opened on.
vi.mock('./chunks', async (original) => ({
  ...(await original<typeof import('./chunks')>()),
  SettingsModal: ({ section, onClose }: { section: string; onClose: () => void }) => (
    <div role="dialog" aria-label={`Настройки: ${section}`}>
      <button type="button" onClick={onClose}>
        Готово
      </button>
    </div>
  ),
}));

const EVE = '76561198000000003';
const CALL = 'dm1';


const member = (steamId64: string, name: string) => ({ steamId64, name, avatar: null, nickname: null });
const stream = (id: string) => ({ id }) as unknown as MediaStream;

function inCall({ people = [voiceState(ME, 'Алиса'), voiceState(BORIS, 'Борис'), voiceState(EVE, 'Ева')], participants = [participant(ME), participant(BORIS), participant(EVE)], voice = {}, app = {} }: { people?: ReturnType<typeof voiceState>[]; participants?: Participant[]; voice?: Record<string, unknown>; app?: Record<string, unknown> } = {}) {
  act(() => {
    useApp.setState({ voiceStates: { [CALL]: people }, ...app } as never);
    useVoice.setState({ channelId: CALL, channelName: 'Борис', kind: 'dm', connected: true, participants, ...voice } as never);
  });
}

const stage = () => document.querySelector<HTMLElement>('.call-stage')!;
const tile = (id: string) => document.querySelector<HTMLButtonElement>(`.call-tile[data-identity="${id}"]`)!;
const expand = () => fireEvent.click(screen.getByRole('button', { name: 'Развернуть звонок в окне' }));

callTestWorld({ stage: true });

beforeEach(() => localStorage.clear());
/** A document that allows full screen, with `element` as the one in full screen. */
function fullScreenDocument(element: () => Element | null) {
  Object.defineProperty(document, 'fullscreenEnabled', { configurable: true, get: () => true });
  Object.defineProperty(document, 'fullscreenElement', { configurable: true, get: element });
}

afterEach(() => {
  cleanup();
  unprovide();
  delete (document as { fullscreenEnabled?: boolean }).fullscreenEnabled;
  delete (document as { fullscreenElement?: Element | null }).fullscreenElement;
});

describe('camera tiles from the room records', () => {
  it('draws received pictures, warms up a camera without one, keeps a hidden camera as its avatar and asks the room only for shown ones', () => {
    inCall({
      participants: [participant(ME, { camOn: true, cam: stream('mine') }), participant(BORIS, { camOn: true, cam: stream('boris') }), participant(EVE, { camOn: true }), participant('76561198000000004', { camOn: true, cam: stream('yan') })],
      people: [voiceState(ME, 'Алиса'), voiceState(BORIS, 'Борис'), voiceState(EVE, 'Ева'), voiceState('76561198000000004', 'Ян')],
      voice: { hiddenCams: ['76561198000000004'], hideSelfView: true },
    });
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expect(tile(BORIS).hasAttribute('data-cam')).toBe(true);
    expect(tile(BORIS).querySelector('video.call-tile-cam')?.getAttribute('data-fit')).toBe('cover');
    expect(tile(EVE).hasAttribute('data-warming')).toBe(true);
    const hidden = tile('76561198000000004');
    expect(hidden.hasAttribute('data-camhidden')).toBe(true);
    expect(hidden.querySelector('video')).toBeNull();
    expect(hidden.textContent).toContain('Видео скрыто вами');
    // With self view hidden the user's own tile shows the avatar even with the camera on.
    expect(tile(ME).querySelector('video')).toBeNull();
    expect(useVoice.getState().receivedCameras).toEqual([ME, BORIS, EVE]);
    expect(useVoice.getState().cameraLayers).toMatchObject({ [BORIS]: 0, [EVE]: 0 });
  });

  it('restarts a stalled remote camera from its chip and stays busy for four seconds', () => {
    inCall({ participants: [participant(ME), participant(BORIS, { camOn: true, cam: stream('b'), камераСтоит: true })] , people: [voiceState(ME, 'Алиса'), voiceState(BORIS, 'Борис')] });
    render(<CallStage channelId={CALL} channelName="Борис" />);
    const chip = screen.getByRole('button', { name: 'Камера Борис не обновляется — переподключить' });
    expect(chip.getAttribute('data-tip')).toBe('Картинка не обновляется — переподключить камеру');
    fireEvent.click(chip);
    expect(useVoice.getState().cameraRetries).toEqual({ [BORIS]: 1 });
    expect(chip.textContent).toBe('Переподключаю…');
    expect(chip.getAttribute('aria-label')).toBe('Переподключаю камеру: Борис');
    fireEvent.keyDown(chip, { key: 'Enter' });
    expect(useVoice.getState().cameraRetries).toEqual({ [BORIS]: 1 });
    act(() => vi.advanceTimersByTime(4000));
    expect(chip.textContent).toBe('Обновить кадр');
    // No menu from the chip's press.
    expect(document.querySelector('[role="menu"]')).toBeNull();
  });

  it('opens the menu of a camera tile only after the double-click window, and a double click focuses the camera instead', () => {
    inCall({ participants: [participant(ME), participant(BORIS, { camOn: true, cam: stream('b') }), participant(EVE)] });
    render(<CallStage channelId={CALL} channelName="Борис" />);
    fireEvent.click(tile(BORIS), { detail: 1, clientX: 10, clientY: 10 });
    act(() => vi.advanceTimersByTime(229));
    expect(screen.queryByRole('menu')).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole('menu', { name: 'Борис' })).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });

    fireEvent.click(tile(BORIS), { detail: 1 });
    fireEvent.click(tile(BORIS), { detail: 2 });
    fireEvent.doubleClick(tile(BORIS));
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(stage().hasAttribute('data-expanded')).toBe(true);
    expect(document.querySelector('.call-focus')?.getAttribute('data-identity')).toBe(BORIS);
    expect(tile(BORIS)).toBeNull();
    // Escape leaves the focus, the stage stays expanded.
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(document.querySelector('.call-focus')).toBeNull();
    expect(tile(BORIS).querySelector('.call-zoom')?.getAttribute('aria-label')).toBe('Развернуть кадр');
    fireEvent.click(tile(BORIS).querySelector('.call-zoom')!);
    expect(document.querySelector('.call-focus')).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Выйти из полноэкранного кадра' }));
    expect(document.querySelector('.call-focus')).toBeNull();
  });

  it('drops the focus when the focused camera goes off', () => {
    inCall({ participants: [participant(ME), participant(BORIS, { camOn: true, cam: stream('b') }), participant(EVE)] });
    render(<CallStage channelId={CALL} channelName="Борис" />);
    fireEvent.doubleClick(tile(BORIS));
    expect(useVoice.getState().receivedCameras).toEqual([BORIS]);
    expect(useVoice.getState().cameraLayers[BORIS]).toBe(2);
    act(() => useVoice.setState({ participants: [participant(ME), participant(BORIS), participant(EVE)] }));
    expect(document.querySelector('.call-focus')).toBeNull();
    expect(tile(BORIS)).not.toBeNull();
  });
});

describe('ringing', () => {
  const aloneRingingBoris = () =>
    inCall({
      people: [voiceState(ME, 'Алиса')],
      participants: [participant(ME)],
      app: { dms: [{ id: CALL, type: 'dm', name: null, icon: null, members: [member(ME, 'Алиса'), member(BORIS, 'Борис')] }], звоним: { [CALL]: { [BORIS]: { до: Date.now() + 30_000 } } } },
    });

  it('waits alone with a ring tile that fades 200 ms after the member joins', () => {
    aloneRingingBoris();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expect(stage().querySelector('h2')?.textContent).toBe('Звоним: Борис');
    const ring = () => document.querySelector<HTMLElement>(`.call-ring[data-identity="${BORIS}"]`);
    expect(ring()?.hasAttribute('data-leaving')).toBe(false);
    act(() => useApp.setState({ voiceStates: { [CALL]: [voiceState(ME, 'Алиса'), voiceState(BORIS, 'Борис')] }, звоним: { [CALL]: {} } }));
    expect(ring()?.hasAttribute('data-leaving')).toBe(true);
    expect(stage().querySelector('h2')?.textContent).toBe('Звонок');
    act(() => vi.advanceTimersByTime(216));
    expect(ring()).toBeNull();
  });

  it('offers to ring the other person again from the more menu once their ring is over', () => {
    aloneRingingBoris();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    fireEvent.click(screen.getByRole('button', { name: 'Другие настройки' }));
    const row = () => screen.getByRole('menuitem', { name: /Позвонить ещё раз/ });
    expect(row().getAttribute('aria-disabled')).toBe('true');
    expect(row().textContent).toContain('Уже звоним');
    act(() => useApp.setState({ звоним: { [CALL]: {} } }));
    expect(row().getAttribute('aria-disabled')).toBeNull();
    act(() => useApp.setState({ voiceStates: { [CALL]: [voiceState(ME, 'Алиса'), voiceState(BORIS, 'Борис')] } }));
    expect(screen.queryByRole('menuitem', { name: /Позвонить ещё раз/ })).toBeNull();
  });

  it('opens the invite picker of a group call from the more menu', () => {
    inCall({ app: { dms: [{ id: CALL, type: 'group', name: 'Друзья', icon: null, members: [member(ME, 'Алиса'), member(BORIS, 'Борис'), member(EVE, 'Ева')] }] } });
    render(<CallStage channelId={CALL} channelName="Друзья" />);
    fireEvent.click(screen.getByRole('button', { name: 'Другие настройки' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Позвать в звонок' }));
    expect(useGuildWindows.getState().voiceInvite).toMatchObject({ channelId: CALL, channelName: 'Друзья' });
    act(() => useGuildWindows.setState({ voiceInvite: null }));
  });

  it('says it waits for the other person when nobody is rung', () => {
    inCall({ people: [voiceState(ME, 'Алиса')], participants: [participant(ME)] });
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expect(stage().querySelector('h2')?.textContent).toBe('Ожидание собеседника…');
    expect(document.querySelector('.call-ring')).toBeNull();
  });
});

describe('the expanded stage', () => {
  it('hides the head and dock after 2600 ms without the hand in the window and shows them at a move', () => {
    inCall();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expand();
    (document.activeElement as HTMLElement | null)?.blur();
    expect(stage().getAttribute('data-chrome')).toBe('on');
    act(() => vi.advanceTimersByTime(2400));
    expect(stage().getAttribute('data-chrome')).toBe('on');
    act(() => vi.advanceTimersByTime(400));
    expect(stage().getAttribute('data-chrome')).toBe('off');
    fireEvent.pointerMove(window);
    expect(stage().getAttribute('data-chrome')).toBe('on');
    // An open participant menu holds the chrome.
    fireEvent.click(tile(BORIS), { detail: 1 });
    act(() => vi.advanceTimersByTime(6000));
    expect(stage().getAttribute('data-chrome')).toBe('on');
  });

  it('keeps the chrome while the pointer rests on the dock', () => {
    inCall();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expand();
    (document.activeElement as HTMLElement | null)?.blur();
    fireEvent.pointerOver(screen.getByRole('button', { name: 'Завершить звонок' }));
    act(() => vi.advanceTimersByTime(6000));
    expect(stage().getAttribute('data-chrome')).toBe('on');
    fireEvent.pointerLeave(stage());
    act(() => vi.advanceTimersByTime(400));
    expect(stage().getAttribute('data-chrome')).toBe('off');
  });

  it('counts the chrome as hidden while the window is in the background', () => {
    inCall();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expand();
    vi.mocked(document.hasFocus).mockReturnValue(false);
    act(() => vi.advanceTimersByTime(400));
    expect(stage().getAttribute('data-chrome')).toBe('off');
  });

  it('offers the table view switches in the more menu and stores them', () => {
    inCall({ voice: { speakerView: false } });
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expand();
    fireEvent.click(screen.getByRole('button', { name: 'Другие настройки' }));
    const table = screen.getByRole('menuitemcheckbox', { name: 'Табличный вид' });
    expect(table.getAttribute('aria-checked')).toBe('true');
    expect(screen.getByRole('menuitemcheckbox', { name: 'Показывать мне мою камеру' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByRole('menuitemcheckbox', { name: 'Показать участников без видео' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByRole('menuitem', { name: 'Настройки голоса и видео' })).toBeTruthy();
    fireEvent.click(table);
    expect(useVoice.getState().speakerView).toBe(true);
    expect(localStorage.getItem('quoval_call_speaker')).toBe('1');
    expect(document.querySelector('.call-speaker')).not.toBeNull();
  });

  it('opens the devices section over the call from the bar\'s settings, holding the chrome while it is open', () => {
    inCall();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expand();
    fireEvent.click(screen.getByRole('button', { name: 'Другие настройки' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Настройки звука' }));
    expect(screen.getByRole('dialog', { name: 'Настройки: devices' })).toBeTruthy();
    expect(useApp.getState().settingsSection).toBeNull();
    act(() => vi.advanceTimersByTime(6000));
    expect(stage().getAttribute('data-chrome')).toBe('on');
    fireEvent.click(screen.getByText('Готово'));
    expect(screen.queryByRole('dialog', { name: 'Настройки: devices' })).toBeNull();
  });

  it('shows only people with video when asked to', () => {
    inCall({ voice: { hideNonVideo: true }, participants: [participant(ME), participant(BORIS, { camOn: true, cam: stream('b') }), participant(EVE)] });
    render(<CallStage channelId={CALL} channelName="Борис" />);
    expect([...document.querySelectorAll('.call-tile')].map((element) => element.getAttribute('data-identity'))).toEqual([BORIS]);
  });

  it('enters full screen from its button and expands when full screen starts by any means', async () => {
    inCall();
    let full: Element | null = null;
    fullScreenDocument(() => full);
    const request = vi.fn(() => Promise.resolve());
    const exit = vi.fn(() => Promise.resolve());
    document.documentElement.requestFullscreen = request;
    document.exitFullscreen = exit;
    const { unmount } = render(<CallStage channelId={CALL} channelName="Борис" />);
    fireEvent.click(screen.getByRole('button', { name: 'На весь монитор' }));
    expect(request).toHaveBeenCalledOnce();
    expect(stage().hasAttribute('data-expanded')).toBe(false);
    full = document.documentElement;
    act(() => void document.dispatchEvent(new Event('fullscreenchange')));
    expect(stage().hasAttribute('data-expanded')).toBe(true);
    expect(screen.getByRole('button', { name: 'Выйти из полноэкранного режима' }).getAttribute('aria-pressed')).toBe('true');
    // The stage entered it, so leaving the view leaves it too.
    unmount();
    expect(exit).toHaveBeenCalledOnce();
  });

  it('leaves a full screen it did not enter alone when it goes away', () => {
    inCall();
    fullScreenDocument(() => document.documentElement);
    const exit = vi.fn(() => Promise.resolve());
    document.exitFullscreen = exit;
    const { unmount } = render(<CallStage channelId={CALL} channelName="Борис" />);
    expect(stage().hasAttribute('data-expanded')).toBe(true);
    unmount();
    expect(exit).not.toHaveBeenCalled();
  });

  it('logs a refused full screen and stays as it was', async () => {
    inCall();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    fullScreenDocument(() => null);
    document.documentElement.requestFullscreen = () => Promise.reject(new Error('нет'));
    render(<CallStage channelId={CALL} channelName="Борис" />);
    fireEvent.click(screen.getByRole('button', { name: 'На весь монитор' }));
    await act(async () => undefined);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('полный экран: войти не удалось'), expect.any(Error));
    expect(stage().hasAttribute('data-expanded')).toBe(false);
  });

  it('shows the group members beside the grid and remembers the choice', () => {
    inCall({ app: { dms: [{ id: CALL, type: 'group', name: 'Друзья', icon: null, createdBy: ME, members: [member(ME, 'Алиса'), member(BORIS, 'Борис'), member(EVE, 'Ева')] }] } });
    render(<CallStage channelId={CALL} channelName="Друзья" />);
    expect(screen.queryByRole('button', { name: 'Показать участников' })).toBeNull();
    expand();
    fireEvent.click(screen.getByRole('button', { name: 'Показать участников' }));
    expect(screen.getByRole('list', { name: 'Участники группы' })).toBeTruthy();
    expect(localStorage.getItem('quoval_call_people')).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: 'Скрыть участников' }));
    expect(screen.queryByRole('list', { name: 'Участники группы' })).toBeNull();
    expect(localStorage.getItem('quoval_call_people')).toBe('0');
  });
});

describe('tile marks', () => {
  const tag = { guildId: 'g1', identityVersion: 1, revision: 1, config: { text: 'СЕВ', icon: 'snowflake' as const } };

  it('wear the conversation member’s badge, server tag and profile frame, and the sound just played, into the camera focus too', () => {
    inCall({
      people: [voiceState(ME, 'Алиса'), voiceState(BORIS, 'Борис', { frame: 'старая' })],
      app: { dms: [{ id: CALL, type: 'dm', name: null, icon: null, members: [member(ME, 'Алиса'), { ...member(BORIS, 'Борис'), badge: 'команда', guildTag: tag, frame: 'иней' }] }] },
    });
    render(<CallStage channelId={CALL} channelName="Борис" />);
    const boris = tile(BORIS);
    expect(boris.querySelector('[aria-label="Команда"]')).not.toBeNull();
    expect(boris.querySelector('[aria-label="Тег сервера СЕВ"]')).not.toBeNull();
    expect(boris.querySelector('.avatar-frame')?.getAttribute('data-frame')).toBe('иней');
    expect(tile(ME).querySelector('.badge-row, .server-tag, .avatar-frame')).toBeNull();
    act(() => showBubble(BORIS, { n: 'Ура', e: '🎉', мс: 2000, номер: 1 }));
    expect(boris.querySelector('[aria-label="Звук «Ура»"]')).not.toBeNull();
    act(() => vi.advanceTimersByTime(2000));
    expect(boris.querySelector('.sound-bubble')).toBeNull();
    act(() => useSoundBubbles.setState({ пузыри: {} }));
    // The focused camera keeps the name's marks.
    act(() => useVoice.setState({ participants: [participant(ME), participant(BORIS, { camOn: true, cam: stream('b') })] }));
    fireEvent.doubleClick(tile(BORIS));
    const focus = document.querySelector<HTMLElement>('.call-focus')!;
    expect(focus.querySelector('[aria-label="Команда"]')).not.toBeNull();
    expect(focus.querySelector('[aria-label="Тег сервера СЕВ"]')).not.toBeNull();
  });
});

describe('participant menu', () => {
  it('mutes a person for the user with the slider and brings them back to 100 %', () => {
    inCall();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    fireEvent.click(tile(EVE), { detail: 1, clientX: 40, clientY: 40 });
    const slider = screen.getByRole('slider', { name: 'Громкость Ева' });
    fireEvent.change(slider, { target: { value: '0' } });
    expect(useVoice.getState().participants.find((item) => item.identity === EVE)?.volume).toBe(0);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Включить звук' }));
    expect(useVoice.getState().participants.find((item) => item.identity === EVE)?.volume).toBe(1);
  });

  it('a second press on the tile closes its menu; the own tile has no call entries', () => {
    inCall();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    fireEvent.click(tile(ME), { detail: 1 });
    expect(screen.getByRole('menu', { name: 'Алиса' })).toBeTruthy();
    expect(screen.queryByRole('menuitem', { name: 'Заглушить для себя' })).toBeNull();
    fireEvent.click(tile(ME), { detail: 1 });
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('does nothing once the account changed while it was open', () => {
    inCall();
    render(<CallStage channelId={CALL} channelName="Борис" />);
    fireEvent.click(tile(EVE), { detail: 1 });
    act(() => useSession.setState({ status: 'out', user: null } as never));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Заглушить для себя' }));
    expect(useVoice.getState().participants.find((item) => item.identity === EVE)?.volume).toBe(1);
  });
});

describe('head', () => {
  it('shows the quality mark when expanded and the invite of a channel call at the dock edge', () => {
    inCall({ voice: { kind: 'channel', rtt: 42, transport: 'relay/udp', quality: 'excellent' } });
    render(<CallStage channelId={CALL} channelName="Штаб" kind="channel" />);
    expect(document.querySelector('.call-sig')).toBeNull();
    const invite = screen.getByRole('button', { name: 'Пригласить в «Штаб»' });
    expect(invite.getAttribute('data-tip')).toBe('Пригласить в канал');
    expand();
    const mark = screen.getByRole('button', { name: 'Качество связи' });
    expect(mark.textContent).toBe('42 мсчерез сервер');
    expect(mark.getAttribute('aria-description')).toBe('Связь отличная, 42 мс');
    expect(mark.getAttribute('data-q')).toBe('great');
    expect(stage().querySelector('h2')?.textContent).toBe('Звонок · Штаб');
  });
});

describe('lingering list', () => {
  const ids = (list: { id: string; уходит: boolean }[]) => list.map((item) => `${item.id}${item.уходит ? '…' : ''}`);

  it('keeps a removed item in its place for its time, and settles on fresh but equal lists', () => {
    const { result, rerender } = renderHook(({ items }) => useLingeringList(items, (item) => item.id, 200), { initialProps: { items: [{ id: 'a' }, { id: 'b' }, { id: 'c' }] } });
    rerender({ items: [{ id: 'a' }, { id: 'c' }] });
    expect(ids(result.current)).toEqual(['a', 'b…', 'c']);
    rerender({ items: [{ id: 'a' }, { id: 'c' }] });
    act(() => vi.advanceTimersByTime(215));
    expect(ids(result.current)).toEqual(['a', 'b…', 'c']);
    act(() => vi.advanceTimersByTime(1));
    expect(ids(result.current)).toEqual(['a', 'c']);
  });

  it('takes a list made afresh at every render without rendering again and again', () => {
    const { result } = renderHook(() => useLingeringList([{ id: 'a' }], (item) => item.id, 200));
    expect(ids(result.current)).toEqual(['a']);
  });

  it('an item back before its time stays as if it never left', () => {
    const { result, rerender } = renderHook(({ items }) => useLingeringList(items, (item) => item.id, 200), { initialProps: { items: [{ id: 'a' }] } });
    rerender({ items: [] });
    rerender({ items: [{ id: 'a' }] });
    act(() => vi.advanceTimersByTime(500));
    expect(ids(result.current)).toEqual(['a']);
  });
});

let started: unknown[][] = [];
let unprovide = () => undefined as void;
/** `surface` in a call whose page shares the screen; `native` when the shell captures it. */
function sharingIn(surface: () => ReactElement, native: boolean, voice: Record<string, unknown> = {}) {
  started = [];
  unprovide = provideScreenEngine({ of: () => null, нативныйПоказДоступен: () => native, shareAvailable: () => true });
  inCall({ voice: { startScreenShare: (...args: unknown[]) => void started.push(args), ...voice } });
  render(surface());
}
const shareButton = () => screen.getByRole('button', { name: 'Показать экран' });
const picker = () => screen.queryByRole('group', { name: 'Качество показа экрана' });

describe.each<[string, () => ReactElement]>([
  ['the voice bar', () => <VoiceBar />],
  ['the call stage', () => <CallStage channelId={CALL} channelName="Борис" />],
])('the screen control of %s', (_name, surface) => {
  it('in a browser asks the quality first, on the stored one, and starts with the choice', () => {
    sharingIn(surface, false, { screenQuality: '1440p60', screenQualityPicked: true });
    fireEvent.click(shareButton());
    expect(started).toEqual([]);
    expect(shareButton().getAttribute('aria-expanded')).toBe('true');
    expect(picker()?.querySelector('h3')?.textContent).toBe('Показать экран');
    expect((screen.getByRole('radio', { name: /1440p/ }) as HTMLInputElement).checked).toBe(true);
    expect((screen.getByRole('radio', { name: '60 кадров в секунду' }) as HTMLInputElement).checked).toBe(true);
    expect(picker()?.textContent).toContain('как в прошлый раз');
    fireEvent.click(screen.getByRole('radio', { name: /720p/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Показать' }));
    expect(started).toEqual([['720p60']]);
    expect(picker()).toBeNull();
  });

  it('closes the picker by Escape, by its control pressed again and by a press outside, starting nothing', () => {
    sharingIn(surface, false);
    fireEvent.click(shareButton());
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape', code: 'Escape' });
    expect(picker()).toBeNull();
    fireEvent.click(shareButton());
    fireEvent.pointerDown(shareButton());
    fireEvent.click(shareButton());
    expect(picker()).toBeNull();
    fireEvent.click(shareButton());
    fireEvent.pointerDown(document.body);
    expect(picker()).toBeNull();
    expect(started).toEqual([]);
  });

  it('in the shell that captures starts at once, its own picker asking the rest', () => {
    sharingIn(surface, true);
    fireEvent.click(shareButton());
    expect(started).toEqual([[]]);
    expect(picker()).toBeNull();
  });
});

it('the voice bar resumes the share a rejoin left off with its quality, asking nothing', () => {
  sharingIn(() => <VoiceBar />, false, { resumeScreenShare: '720p30' });
  fireEvent.click(screen.getByRole('button', { name: 'Продолжить показ экрана' }));
  expect(started).toEqual([['720p30']]);
  expect(picker()).toBeNull();
});
