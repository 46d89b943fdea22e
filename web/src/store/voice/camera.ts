// The user's camera in a call: on and off, the preview's confirmation, flipping and switching
// devices. Each operation holds the call it started in; every step after an await checks it.
import { STORAGE_KEYS } from '../../shared/storageKeys';
import { dismissToast, openSettings, serviceToast } from '../view';
import { announceSource } from './callAnnouncement';
import { backgroundText, type CamBackground } from './camBackground';
import { cameraEngine, type CameraRoomFace } from './cameraSeam';
import { currentRoom, voiceSeq } from './currentRoom';
import { errorName, forbidden } from './mediaErrors';
import { saveSetting, setCamDevice as storeCamDevice } from './settings';
import { askWanted } from './storedSettings';
import { setVoice, voice } from './voiceCell';
import type { VoiceRoom } from './roomSeam';

const TITLE = 'Камера';
const BACKGROUND_TITLE = 'Фон видео';
const APPLY_EVERY_MS = 250;
const FORBIDDEN = 'В этом канале включать камеру нельзя — так настроены права.';
const WAITING = 'cam-input-waiting';
const CANCELLED = 'КамераОтменена';
const BACKGROUND_FAILED = 'ФонНеВстал';

interface Token {
  room: VoiceRoom;
  seq: number;
}
let token: Token | null = null;
/** The running start's way to stop its capture once it is no longer wanted. */
let retireStart: (() => void) | null = null;

const sayAboutBackground = (text: string) => serviceToast('cam-bg-dropped', BACKGROUND_TITLE, text);
/** The background had to take the camera down: the call learns it is off. */
const cameraWentOff = () => void stopCamera();
const isCurrent = (mine: Token) => token === mine && currentRoom() === mine.room && voiceSeq() === mine.seq;
const tell = (id: string, text: string, extra = {}) => serviceToast(id, TITLE, text, extra);
const cameraOf = (room: VoiceRoom | null): CameraRoomFace | null => (room ? (cameraEngine()?.of(room) ?? null) : null);
const previewWanted = () => askWanted('cameraPreview');
const sameCall = (mine: Token) => currentRoom() === mine.room && voiceSeq() === mine.seq;

function notYet(): string | null {
  const now = voice();
  if (now.connected) return null;
  if (now.reconnecting || now.лестница) return 'Связь с разговором прервалась — камеру можно будет включить, когда она вернётся.';
  if (now.connecting) return 'Ещё подключаемся к разговору — камеру можно будет включить после подключения.';
  return 'Камера включается только в разговоре.';
}

function announce(): void {
  const channelId = voice().channelId;
  if (channelId && voice().connected) announceSource(channelId, 'camera');
}

export function toggleCam(): void {
  const refused = notYet();
  if (refused) {
    tell('cam-not-yet', refused);
    return;
  }
  const room = currentRoom();
  if (token && room && token.room === room && token.seq === voiceSeq()) {
    // A click while the camera still starts cancels the start; once it is on, nothing more.
    if (!voice().camOn) void stopCamera();
    return;
  }
  if (voice().camOn) {
    void stopCamera();
    return;
  }
  if (voice().noCam) {
    tell('cam-forbidden', FORBIDDEN);
    return;
  }
  if (previewWanted()) {
    setVoice({ camConfirm: true });
    return;
  }
  start();
}

/** The preview said "Показать": the camera goes on. */
export function confirmCam(): void {
  if (!voice().camConfirm) return;
  setVoice({ camConfirm: false });
  if (notYet() || voice().camOn) return;
  start();
}

export function cancelCam(): void {
  setVoice({ camConfirm: false });
}

function start(): void {
  const room = currentRoom();
  const camera = cameraOf(room);
  if (!room || !camera) return;
  const mine: Token = { room, seq: voiceSeq() };
  token = mine;
  const asked = voice();
  const deviceId = asked.camDeviceId || undefined;
  const facing = deviceId ? undefined : asked.camFacing;
  let toldChange = false;
  const choiceKept = () => {
    const now = voice();
    const same = now.camDeviceId === asked.camDeviceId && (deviceId !== undefined || now.camFacing === asked.camFacing) && now.camBackground === asked.camBackground;
    if (!same && !toldChange) {
      toldChange = true;
      tell('cam-start-choice-changed', 'Настройки камеры изменились во время включения. Включите камеру ещё раз.');
    }
    return same;
  };
  const current = () => isCurrent(mine) && choiceKept();
  setVoice({ camBusy: true });
  const background = { choice: asked.camBackground, say: sayAboutBackground, cameraOff: cameraWentOff };
  void camera
    .startCamera(deviceId, facing, background, {
      current,
      onWaiting: (waiting) => (waiting ? tell(WAITING, 'Ожидаем изображение с камеры…') : dismissToast(WAITING)),
      bindRetirement: (undo) => (retireStart = undo),
    })
    .then(
      () => {
        if (!isCurrent(mine)) return;
        setVoice({ camOn: true });
        announce();
      },
      (error: unknown) => {
        if (!sameCall(mine)) return;
        const name = errorName(error);
        if (name === CANCELLED || name === BACKGROUND_FAILED) return;
        if (forbidden(error)) {
          setVoice({ noCam: true });
          tell('cam-forbidden', FORBIDDEN);
          return;
        }
        console.warn('[камера] не включилась:', error);
        tell('cam-failed', cameraEngine()?.errorText(error) ?? 'Не удалось включить камеру. Попробуйте ещё раз.', cameraEngine()?.settingsCanHelp(error) ? { действие: { label: 'Открыть параметры камеры', сделать: () => openSettings('devices') } } : {});
      },
    )
    .finally(() => {
      dismissToast(WAITING);
      if (token === mine) {
        token = null;
        retireStart = null;
        setVoice({ camBusy: false });
      }
    });
}


export async function stopCamera(): Promise<void> {
  const room = currentRoom();
  const camera = cameraOf(room);
  const running = token !== null;
  if (!voice().camOn && !running) return;
  dismissToast(WAITING);
  retireStart?.();
  token = null;
  retireStart = null;
  setVoice({ camOn: false, camBusy: false });
  announce();
  await camera?.stopCamera();
}

function switchFailed(error: unknown): void {
  const name = errorName(error);
  if (name === 'CameraSwitchLostError' || name === 'CameraTimeoutError') {
    setVoice({ camOn: false });
    announce();
    tell('cam-switch-lost', cameraEngine()?.errorText(error) ?? 'Камера выключена: сменить её не получилось. Включите камеру снова.');
    return;
  }
  if (name === 'CameraCapturePendingError') {
    tell('cam-failed', cameraEngine()?.errorText(error) ?? '');
    return;
  }
  tell('cam-switch-failed', 'Не получилось переключить камеру. Попробуйте ещё раз.');
}

export function flipCam(): void {
  const room = currentRoom();
  const camera = cameraOf(room);
  if (!room || !camera || !voice().camOn || token) return;
  const seq = voiceSeq();
  const wanted = voice().camFacing === 'user' ? 'environment' : 'user';
  void camera.flipCamera(wanted).then(
    (got) => {
      if (currentRoom() !== room || voiceSeq() !== seq) return;
      const facing = got ?? voice().camFacing;
      setVoice({ camFacing: facing, camDeviceId: '' });
      saveSetting(STORAGE_KEYS.camFacing, facing);
      saveSetting(STORAGE_KEYS.camDevice, null);
      if (got !== wanted) tell('cam-flip-single', 'Вторая камера не отозвалась — остались на этой.');
    },
    (error: unknown) => {
      if (currentRoom() === room && voiceSeq() === seq) switchFailed(error);
    },
  );
}

/** Stores the device; a running camera switches to it. */
export function setCamDevice(id: string): void {
  storeCamDevice(id);
  const room = currentRoom();
  const camera = cameraOf(room);
  if (!room || !camera || !voice().camOn || token || !id) return;
  const seq = voiceSeq();
  void camera.switchCamera(id).catch((error: unknown) => {
    if (currentRoom() === room && voiceSeq() === seq) switchFailed(error);
  });
}

let applyTimer: ReturnType<typeof setTimeout> | null = null;
let lastApplied = 0;

/** Chooses the background: stored always, applied to a running camera at most every 250 ms (the newest wins). */
export function setCamBackground(background: CamBackground): void {
  setVoice({ camBackground: background });
  saveSetting(STORAGE_KEYS.camBackground, backgroundText(background));
  if (background.вид !== 'нет') saveSetting(STORAGE_KEYS.camBackgroundLast, backgroundText(background));
  if (!voice().camOn || applyTimer !== null) return;
  const wait = Math.max(0, lastApplied + APPLY_EVERY_MS - Date.now());
  applyTimer = setTimeout(applyBackground, wait);
}

function applyBackground(): void {
  applyTimer = null;
  lastApplied = Date.now();
  const room = currentRoom();
  const camera = cameraOf(room);
  if (!room || !camera || !voice().camOn) return;
  const seq = voiceSeq();
  void camera.setCamBackground({ choice: voice().camBackground, say: sayAboutBackground, cameraOff: cameraWentOff }).catch((error: unknown) => {
    if (currentRoom() !== room || voiceSeq() !== seq) return;
    if (errorName(error) === BACKGROUND_FAILED) void stopCamera();
    else console.warn('[камера] фон не применился:', error);
  });
}

/** Forgets any start in flight and any pending background, as a fresh page has them. */
export function resetCamera(): void {
  token = null;
  retireStart = null;
  if (applyTimer !== null) clearTimeout(applyTimer);
  applyTimer = null;
  lastApplied = 0;
}
