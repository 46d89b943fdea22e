// The user's voice settings as this device keeps them: read once at start (and again at sign-out),
// with the one-time migrations of older stored values.
import { NO_BACKGROUND, parseBackground } from './camBackground';
import { readVoiceKey, writeVoiceKey } from '../../services/cache/voiceDeviceStores';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export interface KeyBinding {
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
  code: string;
}

export type ScreenQuality = '720p30' | '720p60' | '1080p30' | '1080p60' | '1440p30' | '1440p60' | 'text';
export type Denoiser = 'rnnoise' | 'deepfilter' | 'browser' | 'off';
export type EchoMode = 'auto' | 'on' | 'off';
export type InputProfile = 'стандарт' | 'изоляция' | 'студия' | 'свой';

export const DEFAULT_MUTE_KEY: KeyBinding = { ctrl: true, shift: true, alt: false, code: 'KeyM' };
export const DEFAULT_DEAFEN_KEY: KeyBinding = { ctrl: true, shift: true, alt: false, code: 'KeyD' };

export const GATE_MIN_DB = -60;
export const GATE_MAX_DB = -42;
const GATE_DEFAULT_DB = -45;
export const PTT_RELEASE_MAX_MS = 2000;
const PTT_RELEASE_DEFAULT_MS = 200;

export function readText(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Writes or removes a device key; false when storage refused. */
export function writeText(key: string, value: string | null): boolean {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** The microphone or output the user chose, as stored: null when none or storage cannot be read. */
export const storedDevice = (kind: 'input' | 'output'): string | null => readText(kind === 'input' ? STORAGE_KEYS.inputDevice : STORAGE_KEYS.outputDevice);

const ASKS = { switchCall: STORAGE_KEYS.callSwitchAsk, cameraPreview: STORAGE_KEYS.camPreview } as const;
export type VoiceAsk = keyof typeof ASKS;

/** Whether the page asks first ("0" is the user's "don't ask again"). */
export const askWanted = (ask: VoiceAsk): boolean => readText(ASKS[ask]) !== '0';

/** Keeps whether to ask first; false when storage refused. */
export const rememberAsk = (ask: VoiceAsk, on: boolean): boolean => writeText(ASKS[ask], on ? '1' : '0');

/** Whether this device's storage keeps what it is given across restarts. */
export function storageKeepsAsks(): boolean {
  const probe = `${ASKS.cameraPreview}_probe`;
  return writeText(probe, '1') && writeText(probe, null);
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function clampReleaseDelay(ms: number): number {
  return Number.isFinite(ms) ? clamp(Math.round(ms), 0, PTT_RELEASE_MAX_MS) : PTT_RELEASE_DEFAULT_MS;
}

export const clampGate = (db: number): number => clamp(db, GATE_MIN_DB, GATE_MAX_DB);
const MIC_BOOST_MAX = 2;
export const clampOutputVolume = (volume: number): number => (Number.isFinite(volume) ? clamp(volume, 0, 2) : 1);

/** A stored binding: "" is none, unreadable text the default. */
export function readBinding(key: string, fallback: KeyBinding): KeyBinding | null {
  const text = readText(key);
  if (text === null) return fallback;
  if (text === '') return null;
  try {
    const value = JSON.parse(text) as Partial<KeyBinding> | null;
    if (value && typeof value.code === 'string' && value.code !== '') {
      return { ctrl: value.ctrl === true, shift: value.shift === true, alt: value.alt === true, code: value.code };
    }
  } catch {
    // Falls back below.
  }
  return fallback;
}

const OLD_QUALITIES: Record<string, ScreenQuality> = {
  smooth: '720p60',
  balanced: '1080p30',
  h264: '1080p30',
  crisp: '1080p60',
  ultra: '1080p60',
  qhd: '1440p60',
};
const QUALITIES: readonly string[] = ['720p30', '720p60', '1080p30', '1080p60', '1440p30', '1440p60', 'text'];

/** Whether a stored quality is one this page knows, old names included. */
export const knownScreenQuality = (text: string | null): boolean => text !== null && (QUALITIES.includes(text) || Object.hasOwn(OLD_QUALITIES, text));

export function screenQualityOf(text: string | null): ScreenQuality {
  if (text !== null && QUALITIES.includes(text)) return text as ScreenQuality;
  return text !== null && Object.hasOwn(OLD_QUALITIES, text) ? OLD_QUALITIES[text] : '1080p30';
}

export function denoiserOf(): Denoiser {
  if (readVoiceKey(STORAGE_KEYS.audioRnnoise) === '1') {
    const deep = readVoiceKey(STORAGE_KEYS.denoiseEngine) === 'deepfilter' && readVoiceKey(STORAGE_KEYS.denoiseDfChosen) === '1';
    return deep ? 'deepfilter' : 'rnnoise';
  }
  return readVoiceKey(STORAGE_KEYS.audioNs) === '0' ? 'off' : 'browser';
}

function echoModeOf(): EchoMode {
  const text = readVoiceKey(STORAGE_KEYS.audioEc);
  return text === '1' ? 'on' : text === '0' ? 'off' : 'auto';
}

export const INPUT_PROFILES: Record<Exclude<InputProfile, 'свой'>, { denoiser: Denoiser; gateOn: boolean; agc: boolean; ecPin: EchoMode }> = {
  стандарт: { denoiser: 'browser', gateOn: true, agc: true, ecPin: 'auto' },
  изоляция: { denoiser: 'rnnoise', gateOn: true, agc: true, ecPin: 'auto' },
  студия: { denoiser: 'off', gateOn: false, agc: false, ecPin: 'off' },
};

export function inputProfileOf(settings: { denoiser: Denoiser; gateOn: boolean; agc: boolean; ecPin: EchoMode }): InputProfile {
  for (const [name, profile] of Object.entries(INPUT_PROFILES)) {
    if (profile.denoiser === settings.denoiser && profile.gateOn === settings.gateOn && profile.agc === settings.agc && profile.ecPin === settings.ecPin) {
      return name as InputProfile;
    }
  }
  return 'свой';
}

function readNumber(key: string): number | null {
  const text = readText(key);
  if (text === null || text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

/** Each migration runs once per device, marked by its own key. */
export function migrateStoredSettings(): void {
  const once = (mark: string, step: () => void) => {
    if (readText(mark) !== null) return;
    step();
    writeText(mark, '1');
  };
  once(STORAGE_KEYS.agcDefaultOn, () => writeVoiceKey(STORAGE_KEYS.audioAgc, '1'));
  once('quoval_mic_boost_reset_v2', () => {
    if (readNumber(STORAGE_KEYS.micBoost) === 3) writeText(STORAGE_KEYS.micBoost, null);
  });
  once('quoval_mic_boost_reset_v3', () => {
    if (readNumber(STORAGE_KEYS.micBoost) === 1.5) writeText(STORAGE_KEYS.micBoost, null);
  });
  once('quoval_mic_boost_cap_v4', () => {
    const boost = readNumber(STORAGE_KEYS.micBoost);
    if (boost !== null && boost > 2) writeText(STORAGE_KEYS.micBoost, '2');
  });
}

export function readStoredSettings() {
  const threshold = readNumber(STORAGE_KEYS.gateThreshold);
  const boost = readNumber(STORAGE_KEYS.micBoost);
  const volume = readNumber(STORAGE_KEYS.outputVolume);
  const release = readNumber(STORAGE_KEYS.pttReleaseMs);
  const quality = readText(STORAGE_KEYS.screenQuality);
  const ecPin = echoModeOf();
  return {
    inputMode: (readText(STORAGE_KEYS.inputMode) === 'ptt' ? 'ptt' : 'voice') as 'ptt' | 'voice',
    pttKey: readText(STORAGE_KEYS.pttKey) || 'KeyT',
    pttReleaseDelayMs: release === null ? PTT_RELEASE_DEFAULT_MS : clampReleaseDelay(release),
    muteKey: readBinding(STORAGE_KEYS.muteKey, DEFAULT_MUTE_KEY),
    deafenKey: readBinding(STORAGE_KEYS.deafenKey, DEFAULT_DEAFEN_KEY),
    camDeviceId: readText(STORAGE_KEYS.camDevice) ?? '',
    camBackground: parseBackground(readText(STORAGE_KEYS.camBackground)) ?? NO_BACKGROUND,
    camFacing: (readText(STORAGE_KEYS.camFacing) === 'environment' ? 'environment' : 'user') as 'environment' | 'user',
    hideSelfView: readText(STORAGE_KEYS.hideSelfview) === '1',
    hideNonVideo: readText(STORAGE_KEYS.hideNonvideo) === '1',
    speakerView: readText(STORAGE_KEYS.callSpeaker) === '1',
    screenQuality: screenQualityOf(quality),
    screenQualityPicked: knownScreenQuality(quality),
    rnnoise: readVoiceKey(STORAGE_KEYS.audioRnnoise) === '1',
    denoiser: denoiserOf(),
    gateOn: readText(STORAGE_KEYS.audioGate) !== '0',
    gateThreshold: threshold === null ? GATE_DEFAULT_DB : clampGate(threshold),
    gateAuto: threshold === null,
    agc: readVoiceKey(STORAGE_KEYS.audioAgc) !== '0',
    ecPin,
    профильСвой: readText(STORAGE_KEYS.inputProfileCustom) === '1',
    shortMicPath: readText(STORAGE_KEYS.micTransport) !== 'graph',
    micBoost: boost !== null && boost >= 1 ? Math.min(boost, MIC_BOOST_MAX) : 1,
    outputVolume: volume === null ? 1 : clampOutputVolume(volume),
    /** The chosen output; "default" is the system's device. */
    outputDevice: readText(STORAGE_KEYS.outputDevice) || 'default',
  };
}

export type StoredSettings = ReturnType<typeof readStoredSettings>;
