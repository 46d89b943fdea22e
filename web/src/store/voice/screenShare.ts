// The user's own screen share: starting it (the shell's picker or the browser's), stopping it and
// retrying with sound. Every step after an await checks that its operation is still the current one.
import { КОДЫ_ОТКАЗА } from '../../services/refusals/codeTable';
import { видОтказаВыбораЭкрана, текстОтказаВыбораЭкрана } from '../../services/refusals/mediaRefusalTexts';
import { newUuid } from '../../shared/uuid';
import { ПОКАЗОВ_ЭКРАНА_В_КОМНАТЕ } from '../../shared/wire/voice';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { showToast } from '../view';
import { announceSource } from './callAnnouncement';
import { keepCallRecord } from './callKeeping';
import { errorMessage, errorName, forbidden } from './mediaErrors';
import { sendClientReport } from './clientReport';
import { currentRoom, voiceSeq } from './currentRoom';
import { screenEngine, type NativeShareSource, type ScreenRoom, type ShareSound } from './screenSeam';
import { sourceDescription, type NativeSourceEntry, type ScreenSourceDescription } from './screenSource';
import { failureCodeOf, shareSoundTexts, type ScreenAudioWhy } from './screenAudioTexts';
import { saveSetting } from './settings';
import { screenQualityOf, type ScreenQuality } from './storedSettings';
import { setVoice, voice } from './voiceCell';
import type { VoiceRoom } from './roomSeam';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export const NATIVE_SLOW_MS = 8000;
const FORBIDDEN = 'В этом канале показывать экран нельзя — так настроены права.';
const FAILED = 'Не удалось запустить показ экрана. Попробуйте ещё раз.';

interface Token {
  room: VoiceRoom;
  seq: number;
}
let token: Token | null = null;
/** The system refused the share's sound in this call (kept per connection). */
let soundRefusedIn: number | null = null;
let retrying = false;

const isCurrent = (mine: Token) => token === mine && currentRoom() === mine.room && voiceSeq() === mine.seq;
const soundRefused = () => soundRefusedIn === voiceSeq();

function tell(id: string, text: string, title = 'Демонстрация'): void {
  showToast({ вид: 'служебное', id, authorName: title, preview: text });
}

/** Why a start may not go on; null when it may. */
function refusal(): { id: string; text: string } | null {
  const now = voice();
  if (!now.connected) {
    const lost = now.reconnecting || now.лестница;
    return { id: 'share-not-yet', text: lost ? 'Связь с разговором прервалась — показ можно будет начать, когда она вернётся.' : 'Ещё подключаемся к разговору — показ можно будет начать через секунду.' };
  }
  if (!screenEngine()?.shareAvailable()) return { id: 'share-unavailable', text: 'Показ экрана недоступен на этом устройстве — только в приложении или браузере на компьютере.' };
  if (now.noStream) return { id: 'share-forbidden', text: FORBIDDEN };
  const self = me()?.steamId64;
  const others = (app().voiceStates[now.channelId ?? ''] ?? []).filter((person) => person.sharing && person.id !== self).length;
  if (others >= ПОКАЗОВ_ЭКРАНА_В_КОМНАТЕ) return { id: 'too-many-screens', text: КОДЫ_ОТКАЗА.get('too-many-screens') ?? FAILED };
  const room = currentRoom();
  if (token && room && token.room === room && token.seq === voiceSeq()) return { id: 'share-starting', text: 'Показ ещё запускается — секунду.' };
  return null;
}

const screenOf = (room: VoiceRoom | null): ScreenRoom | null => (room ? (screenEngine()?.of(room) ?? null) : null);


export function startScreenShare(quality?: ScreenQuality): void {
  setVoice({ screenVideoFailure: null });
  const refused = refusal();
  if (refused) {
    tell(refused.id, refused.text);
    return;
  }
  const preset = quality ?? voice().screenQuality;
  const wantSound = !soundRefused();
  if (screenEngine()?.нативныйПоказДоступен()) {
    setVoice({ screenPicker: true, screenPickerOwner: newUuid(), screenPickerQuality: preset });
    return;
  }
  const room = currentRoom();
  const screen = screenOf(room);
  if (!room || !screen) return;
  const mine: Token = { room, seq: voiceSeq() };
  token = mine;
  void screen.startScreenShare(preset, wantSound, { current: () => isCurrent(mine) }).then(
    (sound) => {
      if (!isCurrent(mine)) return;
      token = null;
      const denied = screen.screenAudioDenied();
      if (denied) soundRefusedIn = voiceSeq();
      const why: ScreenAudioWhy | null = screen.screenAudioNativeFailed()
        ? 'native-failed'
        : denied
          ? 'denied'
          : !wantSound
            ? 'not-asked'
            : sound === 'live'
              ? null
              : screen.screenSurface() === 'window'
                ? 'window'
                : screen.screenSurface() === 'monitor'
                  ? 'monitor'
                  : 'unchecked';
      started(preset, why, denied ? { code: null, message: denied.name } : null, null, true);
    },
    (error: unknown) => {
      if (token === mine) token = null;
      if (voiceSeq() !== mine.seq || currentRoom() !== mine.room) return;
      failedBrowserStart(screen, error);
    },
  );
}

function failedBrowserStart(screen: ScreenRoom, error: unknown): void {
  const name = errorName(error);
  if (forbidden(error)) {
    setVoice({ noStream: true });
    tell('share-forbidden', FORBIDDEN);
    return;
  }
  const kind = видОтказаВыбораЭкрана(name, errorMessage(error), screen.отказВыбораЗаМс());
  if (kind !== null && kind !== 'отмена') {
    sendClientReport(kind === 'система' ? 'screen-system' : 'screen-blocked');
    console.warn('[screen] picker refused without a dialog:', error);
    tell('share-picker-refused', текстОтказаВыбораЭкрана(kind, navigator.userAgent));
    return;
  }
  if (name === 'NotAllowedError' || name === 'AbortError') return;
  sendClientReport('screen-failed');
  console.warn('[screen] share failed:', error);
  if (screen.screenAudioDenied()) {
    soundRefusedIn = voiceSeq();
    tell('share-failed', 'Windows не отдал звук компьютера. Нажмите «Показать экран» ещё раз — покажем без звука, картинку увидят все.');
  } else if (name === 'NotReadableError') tell('share-failed', 'Windows не отдал экран. Закройте программы, которые записывают или блокируют захват экрана, и попробуйте снова.');
  else tell('share-failed', FAILED);
}

/** A pick of the shell's picker: only its current owner may start with it. */
export function startNativeScreenShare(entry: NativeSourceEntry, owner: string, quality: ScreenQuality, безЗвука: boolean): void {
  const now = voice();
  if (!now.screenPicker || now.screenPickerOwner !== owner) return;
  if (!now.connected || now.noStream) return;
  closeScreenPicker(owner);
  const room = currentRoom();
  const screen = screenOf(room);
  if (!room || !screen || (token && token.room === room && token.seq === voiceSeq())) return;
  const mine: Token = { room, seq: voiceSeq() };
  token = mine;
  const isWindow = entry.вид === 'window';
  const source: NativeShareSource = { id: entry.id, pid: isWindow ? entry.pid : null, окно: isWindow };
  const slow = setTimeout(() => {
    if (isCurrent(mine)) tell('screen-native-slow', 'Показ запускается дольше обычного — система не спешит отдать картинку.');
  }, NATIVE_SLOW_MS);
  const wantSound = !безЗвука;
  void screen.startScreenShareNative(source, quality, wantSound, { current: () => isCurrent(mine) }).then(
    (sound: ShareSound) => {
      clearTimeout(slow);
      if (!isCurrent(mine)) return;
      token = null;
      const why: ScreenAudioWhy | null = !wantSound ? 'not-asked' : sound === 'live' ? null : 'native-failed';
      started(quality, why, why === 'native-failed' ? screen.screenAudioFailure() : null, sourceDescription(entry), why !== 'not-asked');
    },
    (error: unknown) => {
      clearTimeout(slow);
      if (token === mine) token = null;
      if (voiceSeq() !== mine.seq || errorName(error) === 'AbortError') return;
      console.warn('[показ] свой путь не завёлся:', error);
      tell('share-native-failed', 'Не получилось начать показ этого окна. Попробуйте ещё раз или выберите другое.');
    },
  );
}

function started(quality: ScreenQuality, why: ScreenAudioWhy | null, failure: unknown, source: ScreenSourceDescription | null, toast: boolean): void {
  const process = source?.kind === 'window' ? (source.process ?? null) : null;
  if (why !== null && toast) {
    const texts = shareSoundTexts(why, failureCodeOf(failure), process);
    tell(texts.номер, texts.всплывашка, texts.заголовок);
  }
  saveSetting(STORAGE_KEYS.screenQuality, quality);
  setVoice({
    screenAudioWhy: why,
    screenAudioFailure: failure,
    screenSharing: true,
    screenSource: source,
    screenQuality: screenQualityOf(quality),
    screenQualityPicked: true,
    resumeScreenShare: null,
  });
  keepCallRecord();
  const channelId = voice().channelId;
  if (channelId) announceSource(channelId, 'screen');
}

/** The user shares a whole screen now, through the shell or the browser. */
export function wholeScreenShared(): boolean {
  const now = voice();
  if (!now.screenSharing) return false;
  const source = now.screenSource as ScreenSourceDescription | null;
  return source ? source.kind === 'screen' : screenOf(currentRoom())?.screenSurface() === 'monitor';
}

/** Closes the shell's picker when `owner` still holds it. */
export function closeScreenPicker(owner: string): void {
  if (voice().screenPickerOwner === owner) setVoice({ screenPicker: false, screenPickerOwner: null });
}

export async function stopScreenShare(): Promise<void> {
  token = null;
  const screen = screenOf(currentRoom());
  const stopping = screen?.stopScreenShare();
  setVoice({
    screenPicker: false,
    screenPickerOwner: null,
    screenSharing: false,
    screenSource: null,
    resumeScreenShare: null,
    screenAudioWhy: soundRefused() ? 'not-asked' : null,
    screenAudioFailure: null,
  });
  keepCallRecord();
  const channelId = voice().channelId;
  if (channelId && voice().connected) announceSource(channelId, 'screen');
  await stopping?.catch((error: unknown) => console.warn('[screen] share stop failed:', error));
}

/** Stops the share, forgets that sound was refused and starts again, asking for sound. */
export async function повторитьСоЗвуком(): Promise<void> {
  if (retrying || (token && token.seq === voiceSeq())) return;
  retrying = true;
  setVoice({ screenAudioRetrying: true });
  try {
    const quality = voice().screenQuality;
    await stopScreenShare();
    soundRefusedIn = null;
    setVoice({ screenAudioWhy: null, screenAudioFailure: null });
    startScreenShare(quality);
  } finally {
    retrying = false;
    setVoice({ screenAudioRetrying: false });
  }
}

/** Forgets any start in flight and the refused sound, as a fresh page has them. */
export function resetScreenShare(): void {
  token = null;
  soundRefusedIn = null;
  retrying = false;
}
