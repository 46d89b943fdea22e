// The settings actions: each stores its choice on the device and sets it in the store, where the
// engine of a running call follows it.
import { GUARDED_VOICE_KEYS, readVoiceKey, writePersonVolume, writeVoiceKey } from '../../services/cache/voiceDeviceStores';
import { serviceToast } from '../view';
import { setVoice, voice } from './voiceCell';
import {
  clampGate,
  clampOutputVolume,
  clampReleaseDelay,
  INPUT_PROFILES,
  writeText,
  type Denoiser,
  type EchoMode,
  type InputProfile,
  type KeyBinding,
} from './storedSettings';
import { currentRoom } from './currentRoom';
import { tellOutputRoute } from './outputRoute';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const SAVE_FAILED = 'Не удалось сохранить настройки звука. Выбор останется в памяти этого окна до перезагрузки.';
const MAX_VALUE = 64;

/** Stores one device setting; a refusal keeps the choice for this window and says so. */
export function saveSetting(key: string, value: string | null): void {
  const text = value === null ? null : value.slice(0, MAX_VALUE);
  const saved = (GUARDED_VOICE_KEYS as readonly string[]).includes(key) ? writeVoiceKey(key, text) : writeText(key, text);
  if (!saved) serviceToast('voice-settings-save', 'Настройки звука', SAVE_FAILED);
}

const bindingText = (binding: KeyBinding | null) => (binding ? JSON.stringify(binding) : '');

export function setMuteKey(binding: KeyBinding | null): void {
  saveSetting(STORAGE_KEYS.muteKey, bindingText(binding));
  setVoice({ muteKey: binding });
}

export function setDeafenKey(binding: KeyBinding | null): void {
  saveSetting(STORAGE_KEYS.deafenKey, bindingText(binding));
  setVoice({ deafenKey: binding });
}

export function setPttReleaseDelay(ms: number): void {
  const value = clampReleaseDelay(ms);
  saveSetting(STORAGE_KEYS.pttReleaseMs, String(value));
  setVoice({ pttReleaseDelayMs: value });
  if (voice().inputMode === 'ptt') currentRoom()?.setPttFollow(value);
}

export const setMicBlocked = (blocked: boolean): void => setVoice({ micBlocked: blocked });

export function setVolume(identity: string, volume: number): void {
  const value = Math.min(2, Math.max(0, Number.isFinite(volume) ? volume : 1));
  writePersonVolume(identity, value);
  setVoice({ participants: voice().participants.map((person) => (person.identity === identity ? { ...person, volume: value } : person)) });
  currentRoom()?.setParticipantVolume(identity, value);
}

/** Hides or shows one person's camera for the user alone. */
export function toggleCamHidden(identity: string): void {
  const hidden = voice().hiddenCams;
  setVoice({ hiddenCams: hidden.includes(identity) ? hidden.filter((id) => id !== identity) : [...hidden, identity] });
}

export function setScreenAudioVolume(identity: string, volume: number): void {
  setVoice({ screenVolumes: { ...voice().screenVolumes, [identity]: volume } });
  currentRoom()?.setScreenVolume(identity, volume);
}


export const задатьНагрузкуУзла = (heavy: boolean): void => setVoice({ нагрузкаУзла: heavy });

export async function setInputDevice(id: string): Promise<void> {
  saveSetting(STORAGE_KEYS.inputDevice, id);
  const room = currentRoom();
  if (!room) return;
  setVoice({ inputDeviceSwitching: true });
  try {
    await room.setInputDevice(id);
  } catch {
    // The room tells the user what went wrong with the microphone.
  } finally {
    if (currentRoom() === room) setVoice({ inputDeviceSwitching: false });
  }
}

/** The camera for the next time it goes on; a running call's camera is not switched from here. */
export function setCamDevice(id: string): void {
  saveSetting(STORAGE_KEYS.camDevice, id);
  setVoice({ camDeviceId: id });
}

export async function setOutputDevice(id: string): Promise<void> {
  saveSetting(STORAGE_KEYS.outputDevice, id);
  setVoice({ outputDevice: id || 'default' });
  const room = currentRoom();
  if (!room) return;
  const result = await room.setOutputDevice(id).catch(() => 'не доехал' as const);
  if (currentRoom() === room) tellOutputRoute(result);
}

/** Starts the call's sound after the user's gesture, where the browser held it back. */
export async function разрешитьЗвук(): Promise<void> {
  const room = currentRoom();
  if (!room) return;
  const playing = await room.startAudio().catch(() => false);
  if (!playing && currentRoom() === room) serviceToast('voice-audio-blocked', 'Звук', 'Браузер всё ещё не пускает звук. Нажмите ещё раз, не уходя со вкладки.');
}

const AUDIO_PREF_KEYS = { ec: STORAGE_KEYS.audioEc, ns: STORAGE_KEYS.audioNs, agc: STORAGE_KEYS.audioAgc } as const;
const CAPTURE_CONSTRAINTS = { ec: 'echoCancellation', ns: 'noiseSuppression', agc: 'autoGainControl' } as const;

export function setAudioPref(key: keyof typeof AUDIO_PREF_KEYS, on: boolean): void {
  saveSetting(AUDIO_PREF_KEYS[key], on ? '1' : '0');
  if (key === 'agc') setVoice({ agc: on });
  if (key === 'ec') setVoice({ ecPin: on ? 'on' : 'off' });
  void currentRoom()?.setAudioConstraints({ [CAPTURE_CONSTRAINTS[key]]: on });
}

export function setSystemEcho(on: boolean): void {
  saveSetting(STORAGE_KEYS.systemEcho, on ? '1' : '0');
}

export function setEcPin(mode: EchoMode): void {
  saveSetting(STORAGE_KEYS.audioEc, mode === 'auto' ? null : mode === 'on' ? '1' : '0');
  setVoice({ ecPin: mode });
  void currentRoom()?.setAudioConstraints({ echoCancellation: mode !== 'off' });
}

export const setEcAuto = (): void => setEcPin('auto');

export function setAgc(on: boolean): void {
  saveSetting(STORAGE_KEYS.audioAgc, on ? '1' : '0');
  setVoice({ agc: on });
  void currentRoom()?.setAudioConstraints({ autoGainControl: on });
}

const busy = () => voice().denoiseBusy;

export function setGateOn(on: boolean): void {
  if (busy()) return;
  saveSetting(STORAGE_KEYS.audioGate, on ? '1' : '0');
  setVoice({ gateOn: on });
  void currentRoom()?.refreshMicProcessing();
}

export function setGateThreshold(db: number): void {
  const value = clampGate(db);
  saveSetting(STORAGE_KEYS.gateThreshold, String(value));
  setVoice({ gateThreshold: value, gateAuto: false });
}

export function setGateAuto(on: boolean): void {
  if (on) saveSetting(STORAGE_KEYS.gateThreshold, null);
  setVoice({ gateAuto: on });
}

export function toggleShortMicPath(): void {
  if (busy()) return;
  const short = !voice().shortMicPath;
  saveSetting(STORAGE_KEYS.micTransport, short ? 'box' : 'graph');
  setVoice({ shortMicPath: short });
  void currentRoom()?.refreshMicProcessing();
}

export function setMicBoost(value: number): void {
  const boost = Math.min(2, Math.max(1, Number.isFinite(value) ? value : 1));
  saveSetting(STORAGE_KEYS.micBoost, String(boost));
  setVoice({ micBoost: boost });
  void currentRoom()?.refreshMicProcessing();
}

export function setOutputVolume(value: number): void {
  const volume = clampOutputVolume(value);
  saveSetting(STORAGE_KEYS.outputVolume, String(volume));
  setVoice({ outputVolume: volume });
}

const isModel = (name: Denoiser) => name === 'rnnoise' || name === 'deepfilter';

export function setDenoiser(name: Denoiser): void {
  if (name === 'deepfilter') saveSetting(STORAGE_KEYS.denoiseDfChosen, '1');
  if (isModel(name)) saveSetting(STORAGE_KEYS.denoiseEngine, name);
  else saveSetting(STORAGE_KEYS.denoiseLast, name);
  saveSetting(STORAGE_KEYS.audioRnnoise, isModel(name) ? '1' : '0');
  saveSetting(STORAGE_KEYS.audioNs, name === 'off' ? '0' : '1');
  setVoice({ denoiser: name, rnnoise: isModel(name) });
  const room = currentRoom();
  // Choosing DeepFilterNet again lets a microphone that refused it try once more.
  void (name === 'deepfilter' ? room?.повторитьDeepFilterНаМикрофоне() : room?.refreshMicProcessing());
}

/** The user's retry of DeepFilterNet on the microphone that refused it. */
export function повторитьDeepFilterНаМикрофоне(): void {
  void currentRoom()?.повторитьDeepFilterНаМикрофоне();
}

export function setRnnoise(on: boolean): void {
  setDenoiser(on ? 'rnnoise' : 'browser');
}

export function toggleDenoise(): void {
  const now = voice().denoiser;
  if (isModel(now)) {
    setDenoiser(readVoiceKey(STORAGE_KEYS.denoiseLast) === 'off' ? 'off' : 'browser');
    return;
  }
  const engine = readVoiceKey(STORAGE_KEYS.denoiseEngine) === 'deepfilter' && readVoiceKey(STORAGE_KEYS.denoiseDfChosen) === '1' ? 'deepfilter' : 'rnnoise';
  setDenoiser(engine);
}

export function выбратьПрофильВвода(name: InputProfile): void {
  if (busy()) return;
  if (name === 'свой') {
    saveSetting(STORAGE_KEYS.inputProfileCustom, '1');
    setVoice({ профильСвой: true });
    return;
  }
  saveSetting(STORAGE_KEYS.inputProfileCustom, null);
  setVoice({ профильСвой: false });
  const profile = INPUT_PROFILES[name];
  const now = voice();
  if (now.denoiser !== profile.denoiser) setDenoiser(profile.denoiser);
  if (now.gateOn !== profile.gateOn) setGateOn(profile.gateOn);
  if (now.agc !== profile.agc) setAgc(profile.agc);
  if (now.ecPin !== profile.ecPin) setEcPin(profile.ecPin);
}
