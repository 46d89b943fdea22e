// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeLink } from '../core/fakeLinkForTests';
import { ME, setupRestStub } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { setCurrentRoom } from './currentRoom';
import { freshVoice } from './freshVoiceForTests';
import type { VoiceRoom } from './roomSeam';
import { wholeScreenShared } from './screenShare';
import { provideScreenEngine, type ScreenRoom } from './screenSeam';
import type { NativeSourceEntry } from './screenSource';
import { useVoice } from './useVoice';

setupRestStub();

const ROOM = {} as VoiceRoom;
const WINDOW: NativeSourceEntry = { id: 'window:7', вид: 'window', имя: 'Редактор\u0007  заметок', ширина: 800, высота: 600, pid: 4242, процесс: 'notes.exe', основной: false, значок: null };
const person = (id: string, sharing: boolean) => ({ id, name: id, muted: false, deafened: false, sharing, cam: false, srvMuted: false, srvDeafened: false });

let link: FakeLink;
let screen: ScreenRoom & { [K in keyof ScreenRoom]: ReturnType<typeof vi.fn> };
let native: boolean;
let undo: () => void;

const voice = () => useVoice.getState();
const lastToast = () => useApp.getState().toasts.at(-1);
const sent = (type: string) => link.sent.filter((frame) => frame.t === type).map((frame) => frame.d);

beforeEach(() => {
  vi.useFakeTimers();
  link = freshVoice();
  native = false;
  screen = {
    startScreenShare: vi.fn(async () => 'live'),
    startScreenShareNative: vi.fn(async () => 'live'),
    stopScreenShare: vi.fn(async () => undefined),
    screenSurface: vi.fn(() => 'monitor'),
    screenAudioNativeFailed: vi.fn(() => false),
    screenAudioFailure: vi.fn(() => null),
    отказВыбораЗаМс: vi.fn(() => null),
    screenAudioDenied: vi.fn(() => null),
    setScreenActive: vi.fn(),
    setScreenPaused: vi.fn(),
    setOwnScreenPreviewPaused: vi.fn(),
    setScreenAudioFocus: vi.fn(),
    setScreenQuality: vi.fn(),
    переподключитьПоказ: vi.fn(),
    screenTrackId: vi.fn(() => null),
  } as never;
  undo = provideScreenEngine({ of: (room) => (room === ROOM ? screen : null), нативныйПоказДоступен: () => native, shareAvailable: () => true });
  setCurrentRoom(ROOM);
  useVoice.setState({ connected: true, channelId: 'v1', channelName: 'Общий', kind: 'channel' });
  useApp.setState({ voiceStates: { v1: [person(ME, false), person('u2', false)] }, toasts: [] });
});

afterEach(() => {
  undo();
  setCurrentRoom(null);
  vi.useRealTimers();
});

describe('starting a share', () => {
  it('refuses a fourth concurrent sharer before any picker opens', () => {
    native = true;
    useApp.setState({ voiceStates: { v1: [person(ME, false), person('a', true), person('b', true), person('c', true)] } });
    voice().startScreenShare();
    expect(voice().screenPicker).toBe(false);
    expect(screen.startScreenShare).not.toHaveBeenCalled();
    expect(lastToast()?.preview).toBe('Экран здесь уже показывают 3 человека — больше комната не тянет. Дождитесь, пока кто-нибудь закончит.');
  });

  it.each([
    ['connecting', { connected: false, connecting: true }, 'Ещё подключаемся к разговору — показ можно будет начать через секунду.'],
    ['reconnecting', { connected: false, reconnecting: true }, 'Связь с разговором прервалась — показ можно будет начать, когда она вернётся.'],
    ['forbidden', { noStream: true }, 'В этом канале показывать экран нельзя — так настроены права.'],
  ])('refuses while %s', (_name, fields, text) => {
    useVoice.setState(fields);
    voice().startScreenShare();
    expect(lastToast()?.preview).toBe(text);
    expect(screen.startScreenShare).not.toHaveBeenCalled();
  });

  it('in the shell opens the picker; only its owner starts, with the freshly picked source', async () => {
    native = true;
    voice().startScreenShare('1440p60');
    expect(voice()).toMatchObject({ screenPicker: true, screenPickerQuality: '1440p60' });
    const owner = voice().screenPickerOwner ?? '';
    voice().startNativeScreenShare(WINDOW, 'someone-else', '1440p60', false);
    expect(screen.startScreenShareNative).not.toHaveBeenCalled();
    voice().startNativeScreenShare(WINDOW, owner, '1440p60', false);
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.startScreenShareNative).toHaveBeenCalledWith({ id: 'window:7', pid: 4242, окно: true }, '1440p60', true, expect.anything());
    expect(voice()).toMatchObject({ screenPicker: false, screenSharing: true, screenQuality: '1440p60', screenAudioWhy: null, screenSource: { name: 'Редактор заметок', kind: 'window', process: 'notes.exe', icon: null } });
    expect(sent('voice:screen')).toEqual([{ channelId: 'v1', sharing: true }]);
    expect(localStorage.getItem('quoval_screen_quality')).toBe('1440p60');
    // A shell window share is no whole screen, whatever the browser path last saw.
    expect(wholeScreenShared()).toBe(false);
  });

  it('a native share whose sound found no sound server says only that, in plain words', async () => {
    native = true;
    (screen.startScreenShareNative as ReturnType<typeof vi.fn>).mockResolvedValue('none');
    (screen.screenAudioFailure as ReturnType<typeof vi.fn>).mockReturnValue({ code: 'capture-failed', stage: 'before-start', requestId: null, epoch: 1, message: 'sound server: Connection refused' });
    voice().startScreenShare('1080p30');
    voice().startNativeScreenShare(WINDOW, voice().screenPickerOwner ?? '', '1080p30', false);
    await vi.advanceTimersByTimeAsync(0);
    expect(voice()).toMatchObject({ screenSharing: true, screenAudioWhy: 'native-failed' });
    expect(lastToast()).toMatchObject({ id: 'screen-no-audio-server', preview: expect.stringContaining('в системе не запущен звуковой сервер') });
    expect(lastToast()?.preview).not.toMatch(/Нативный|Не удалось запустить захват/);
  });

  it('tells of a native start that takes over 8 s and refuses a second one meanwhile', async () => {
    native = true;
    screen.startScreenShareNative.mockReturnValue(new Promise(() => undefined));
    voice().startScreenShare();
    voice().startNativeScreenShare(WINDOW, voice().screenPickerOwner ?? '', '1080p30', true);
    voice().startScreenShare();
    expect(lastToast()?.preview).toBe('Показ ещё запускается — секунду.');
    await vi.advanceTimersByTimeAsync(8000);
    expect(lastToast()?.preview).toBe('Показ запускается дольше обычного — система не спешит отдать картинку.');
  });

  it.each([
    ['a whole screen without sound', 'monitor', 'muted', 'monitor', 'Звук всего экрана — в приложении'],
    ['a window without sound', 'window', 'none', 'window', 'Демонстрация идёт без звука'],
    ['a tab with sound', 'browser', 'live', null, null],
  ])('in a browser: %s', async (_name, surface, sound, why, title) => {
    screen.screenSurface.mockReturnValue(surface);
    screen.startScreenShare.mockResolvedValue(sound);
    expect(wholeScreenShared()).toBe(false);
    voice().startScreenShare();
    await vi.advanceTimersByTimeAsync(0);
    expect(voice()).toMatchObject({ screenSharing: true, screenAudioWhy: why });
    expect(lastToast()?.authorName ?? null).toBe(title);
    expect(wholeScreenShared()).toBe(surface === 'monitor');
  });

  it.each([
    ['a picker refused at once by the system', 'NotAllowedError', 'Permission denied by system', 50, 'Система не дала браузеру доступ к экрану.'],
    ['a busy screen', 'NotReadableError', 'busy', null, 'Windows не отдал экран. Закройте программы, которые записывают или блокируют захват экрана, и попробуйте снова.'],
    ['the user cancelling the picker', 'NotAllowedError', 'Permission denied', 5000, null],
  ])('explains %s', async (_name, errorName, message, ms, text) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    Object.defineProperty(navigator, 'userAgent', { value: 'Windows', configurable: true });
    screen.отказВыбораЗаМс.mockReturnValue(ms);
    screen.startScreenShare.mockRejectedValue(Object.assign(new Error(message), { name: errorName }));
    voice().startScreenShare();
    await vi.advanceTimersByTimeAsync(0);
    expect(voice().screenSharing).toBe(false);
    if (text === null) expect(lastToast()).toBeUndefined();
    else expect(lastToast()?.preview).toContain(text);
  });
});

describe('stopping and retrying', () => {
  it('stops the share and tells the service', async () => {
    voice().startScreenShare();
    await vi.advanceTimersByTimeAsync(0);
    await voice().stopScreenShare();
    expect(screen.stopScreenShare).toHaveBeenCalled();
    expect(voice()).toMatchObject({ screenSharing: false, screenSource: null, screenAudioWhy: null });
    expect(sent('voice:screen')).toEqual([{ channelId: 'v1', sharing: true }, { channelId: 'v1', sharing: false }]);
  });

  it('does not ask for sound again after the system refused it, until the retry with sound', async () => {
    screen.screenAudioDenied.mockReturnValue({ name: 'NotReadableError', message: 'audio' });
    voice().startScreenShare();
    await vi.advanceTimersByTimeAsync(0);
    expect(voice().screenAudioWhy).toBe('denied');
    await voice().stopScreenShare();
    expect(voice().screenAudioWhy).toBe('not-asked');
    screen.screenAudioDenied.mockReturnValue(null);
    voice().startScreenShare();
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.startScreenShare).toHaveBeenLastCalledWith('1080p30', false, expect.anything());
    await voice().повторитьСоЗвуком();
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.startScreenShare).toHaveBeenLastCalledWith('1080p30', true, expect.anything());
    expect(voice()).toMatchObject({ screenSharing: true, screenAudioRetrying: false });
  });
});
