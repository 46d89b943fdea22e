// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeLink } from '../core/fakeLinkForTests';
import { setupRestStub } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { provideCameraEngine, type CameraEngine, type CameraRoomFace, type CamStartGuard } from './cameraSeam';
import { setCurrentRoom, voiceSeq } from './currentRoom';
import { freshVoice } from './freshVoiceForTests';
import { handlersFor } from './roomHandlers';
import type { RoomUpdate, VoiceRoom } from './roomSeam';
import { useVoice } from './useVoice';

setupRestStub();

const ROOM = {} as VoiceRoom;
const named = (name: string, extra: Record<string, unknown> = {}) => Object.assign(new Error(name), { name, ...extra });

let link: FakeLink;
let camera: { [K in keyof CameraRoomFace]: ReturnType<typeof vi.fn> };
let undo: () => void;
let guards: CamStartGuard[];
let finishStart: { done(): void; fail(error: unknown): void };

const voice = () => useVoice.getState();
const lastToast = () => useApp.getState().toasts.at(-1);
const camFrames = () => link.sent.filter((frame) => frame.t === 'voice:cam').map((frame) => frame.d);

beforeEach(() => {
  vi.useFakeTimers();
  link = freshVoice();
  guards = [];
  camera = {
    startCamera: vi.fn((_device, _facing, _background, guard: CamStartGuard) => {
      guards.push(guard);
      return new Promise<void>((done, fail) => (finishStart = { done, fail }));
    }),
    stopCamera: vi.fn(async () => undefined),
    switchCamera: vi.fn(async () => undefined),
    flipCamera: vi.fn(async () => 'environment'),
    setCamBackground: vi.fn(async () => undefined),
    cameraSendNote: vi.fn(async () => null),
  };
  undo = provideCameraEngine({
    of: (room) => (room === ROOM ? (camera as unknown as CameraRoomFace) : null),
    errorText: (error) => ((error as Error).name === 'NotReadableError' ? 'Камера может быть занята' : null),
    settingsCanHelp: (error) => (error as Error).name === 'NotReadableError',
    capturePreview: vi.fn(),
    watchSendStats: vi.fn(() => () => undefined),
    verifyFrame: vi.fn(),
    backgroundsSupported: () => false,
    maskPreview: vi.fn(),
    ownBackgrounds: {} as CameraEngine['ownBackgrounds'],
  });
  setCurrentRoom(ROOM);
  useVoice.setState({ connected: true, channelId: 'v1', channelName: 'Общий', kind: 'channel' });
  useApp.setState({ toasts: [] });
});
afterEach(() => {
  undo();
  setCurrentRoom(null);
  vi.useRealTimers();
});

async function cameraOn(): Promise<void> {
  localStorage.setItem('quoval_cam_preview', '0');
  voice().toggleCam();
  finishStart.done();
  await vi.advanceTimersByTimeAsync(0);
}

describe('turning the camera on from the call', () => {
  it.each([
    [{ connected: false, connecting: true }, 'Ещё подключаемся к разговору — камеру можно будет включить после подключения.'],
    [{ connected: false, reconnecting: true }, 'Связь с разговором прервалась — камеру можно будет включить, когда она вернётся.'],
    [{ connected: false }, 'Камера включается только в разговоре.'],
    [{ noCam: true }, 'В этом канале включать камеру нельзя — так настроены права.'],
  ])('refuses %j with its text', (state, text) => {
    useVoice.setState(state);
    voice().toggleCam();
    expect(lastToast()?.preview).toBe(text);
    expect(camera.startCamera).not.toHaveBeenCalled();
  });

  it('asks the preview first; only «Показать» starts the camera, which is then announced', async () => {
    voice().toggleCam();
    expect(voice().camConfirm).toBe(true);
    expect(camera.startCamera).not.toHaveBeenCalled();
    voice().confirmCam();
    expect(camera.startCamera).toHaveBeenCalledWith(undefined, 'user', expect.objectContaining({ choice: { вид: 'нет' } }), expect.anything());
    expect(voice().camBusy).toBe(true);
    finishStart.done();
    await vi.advanceTimersByTimeAsync(0);
    expect([voice().camOn, voice().camBusy]).toEqual([true, false]);
    expect(camFrames()).toEqual([{ channelId: 'v1', cam: true }]);
  });

  it('a second click while the camera starts cancels the start and stops its capture', async () => {
    localStorage.setItem('quoval_cam_preview', '0');
    voice().toggleCam();
    const retire = vi.fn();
    guards[0]!.bindRetirement(retire);
    voice().toggleCam();
    await vi.advanceTimersByTimeAsync(0);
    expect(retire).toHaveBeenCalledOnce();
    expect(camera.stopCamera).toHaveBeenCalledOnce();
    expect(guards[0]!.current()).toBe(false);
    finishStart.fail(named('КамераОтменена'));
    await vi.advanceTimersByTimeAsync(0);
    expect([voice().camOn, voice().camBusy, lastToast()]).toEqual([false, false, undefined]);
  });

  it('a background change during the start cancels it, told once', () => {
    localStorage.setItem('quoval_cam_preview', '0');
    voice().toggleCam();
    voice().setCamBackground({ вид: 'размытие', сила: 'лёгкое' });
    expect(guards[0]!.current()).toBe(false);
    expect(guards[0]!.current()).toBe(false);
    expect(useApp.getState().toasts.filter((toast) => toast.id === 'cam-start-choice-changed')).toHaveLength(1);
  });

  it.each([
    ['refused by the room', named('Error', { status: 403 }), 'В этом канале включать камеру нельзя — так настроены права.', true],
    ['busy', named('NotReadableError'), 'Камера может быть занята', false],
  ])('a start %s tells why', async (_case, error, text, noCam) => {
    localStorage.setItem('quoval_cam_preview', '0');
    voice().toggleCam();
    finishStart.fail(error);
    await vi.advanceTimersByTimeAsync(0);
    expect([voice().camOn, voice().noCam, lastToast()?.preview]).toEqual([false, noCam, text]);
  });
});

describe('the camera announced to the service', () => {
  const roomShows = (handlers: ReturnType<typeof handlersFor>, camOn: boolean) =>
    handlers.onUpdate({ participants: [{ isLocal: true, camOn, sharingScreen: false }], listenOnly: false, listenOnlyПричина: null } as unknown as RoomUpdate);

  it.each([
    ['the room shows it before the start settles', true],
    ['the room shows it after the start settles', false],
  ])('one frame per switch when %s', async (_case, roomFirst) => {
    const handlers = handlersFor(voiceSeq());
    roomShows(handlers, false);
    localStorage.setItem('quoval_cam_preview', '0');
    voice().toggleCam();
    if (roomFirst) roomShows(handlers, true);
    finishStart.done();
    await vi.advanceTimersByTimeAsync(0);
    if (!roomFirst) roomShows(handlers, true);
    expect(camFrames()).toEqual([{ channelId: 'v1', cam: true }]);
    await voice().toggleCam();
    roomShows(handlers, false);
    await vi.advanceTimersByTimeAsync(0);
    expect(camFrames()).toEqual([
      { channelId: 'v1', cam: true },
      { channelId: 'v1', cam: false },
    ]);
  });
});

describe('the running camera', () => {
  it('a flip that found no second camera says so and keeps the facing', async () => {
    await cameraOn();
    camera.flipCamera.mockResolvedValueOnce('user');
    voice().flipCam();
    await vi.advanceTimersByTimeAsync(0);
    expect(camera.flipCamera).toHaveBeenCalledWith('environment');
    expect([voice().camFacing, lastToast()?.preview]).toEqual(['user', 'Вторая камера не отозвалась — остались на этой.']);
  });

  it('a lost switch turns the camera off and announces it', async () => {
    await cameraOn();
    camera.switchCamera.mockRejectedValueOnce(named('CameraSwitchLostError'));
    voice().setCamDevice('usb-2');
    await vi.advanceTimersByTimeAsync(0);
    expect(camera.switchCamera).toHaveBeenCalledWith('usb-2');
    expect(voice().camOn).toBe(false);
    expect(camFrames().at(-1)).toEqual({ channelId: 'v1', cam: false });
  });

  it('backgrounds reach the camera at most every 250 ms, the newest winning; one that cannot run turns the camera off', async () => {
    await cameraOn();
    voice().setCamBackground({ вид: 'размытие', сила: 'сильное' });
    voice().setCamBackground({ вид: 'фото', id: 'forest' });
    await vi.advanceTimersByTimeAsync(0);
    expect(camera.setCamBackground.mock.calls.map(([request]) => request.choice)).toEqual([{ вид: 'фото', id: 'forest' }]);
    expect([localStorage.getItem('quoval_cam_bg'), localStorage.getItem('quoval_cam_bg_last')]).toEqual(['фото:forest', 'фото:forest']);
    camera.setCamBackground.mockRejectedValueOnce(named('ФонНеВстал'));
    voice().setCamBackground({ вид: 'набор', id: 'дым' });
    await vi.advanceTimersByTimeAsync(249);
    expect(camera.setCamBackground).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(camera.setCamBackground).toHaveBeenCalledTimes(2);
    expect(voice().camOn).toBe(false);
    expect(camera.stopCamera).toHaveBeenCalled();
  });
});
