// The voice settings the engine follows, as this device holds them. The store alone reads their keys;
// each value is read when the engine asks, so a choice made in another window, or one the storage
// refused but the settings screen shows, is what the call follows.
import { readDeviceText } from '../../services/cache/voiceDeviceStores';
import { STORAGE_KEYS } from '../../shared/storageKeys';
import { storedDevice } from './storedSettings';

/** Stored texts as the user left them: null is never set. */
export interface VoiceEngineSettings {
  readonly inputDevice: string | null;
  readonly outputDevice: string | null;
  readonly echoCancellation: string | null;
  readonly browserNoiseSuppression: string | null;
  readonly autoGain: string | null;
  readonly pageDenoiser: string | null;
  readonly denoiseEngine: string | null;
  readonly gate: string | null;
  readonly gateThreshold: string | null;
  readonly micBoost: string | null;
  readonly micTransport: string | null;
  readonly systemEcho: string | null;
  readonly nativeVoice: string | null;
  /** The far-talk yield of the box suppressor: "0" never, "1" on the far side's talk, else by veto. */
  readonly farTalkYield: string | null;
  /** "0" keeps the box processors from running their own echo step. */
  readonly boxEchoStep: string | null;
  /** "1" runs the microphone in the playback's audio context. */
  readonly micSharesPlayback: string | null;
  /** Whether the page's own gain may run at all: false for "0" or an unreadable storage. */
  readonly ownGainAllowed: boolean;
  /** Per-person volumes; a missing or unreadable record is none. */
  readonly personVolumes: Map<string, number>;
}

const HIDDEN_KEYS = {
  nativeVoice: 'quoval_native_voice',
  farTalkYield: 'quoval_dt_yield',
  boxEchoStep: 'quoval_aec_restore',
  micSharesPlayback: 'quoval_mic_shared_ctx',
  ownGain: 'quoval_own_agc',
} as const;

function readOwnGainAllowed(): boolean {
  try {
    return localStorage.getItem(HIDDEN_KEYS.ownGain) !== '0';
  } catch {
    return false;
  }
}

function readPersonVolumes(): Map<string, number> {
  try {
    const stored = JSON.parse(localStorage.getItem(STORAGE_KEYS.participantVolumes) ?? '{}') as unknown;
    if (!stored || typeof stored !== 'object') return new Map();
    return new Map(Object.entries(stored).filter((entry): entry is [string, number] => typeof entry[1] === 'number' && Number.isFinite(entry[1])));
  } catch {
    return new Map();
  }
}

export const voiceEngineSettings: VoiceEngineSettings = {
  get inputDevice() {
    return storedDevice('input');
  },
  get outputDevice() {
    return storedDevice('output');
  },
  get echoCancellation() {
    return readDeviceText(STORAGE_KEYS.audioEc);
  },
  get browserNoiseSuppression() {
    return readDeviceText(STORAGE_KEYS.audioNs);
  },
  get autoGain() {
    return readDeviceText(STORAGE_KEYS.audioAgc);
  },
  get pageDenoiser() {
    return readDeviceText(STORAGE_KEYS.audioRnnoise);
  },
  get denoiseEngine() {
    return readDeviceText(STORAGE_KEYS.denoiseEngine);
  },
  get gate() {
    return readDeviceText(STORAGE_KEYS.audioGate);
  },
  get gateThreshold() {
    return readDeviceText(STORAGE_KEYS.gateThreshold);
  },
  get micBoost() {
    return readDeviceText(STORAGE_KEYS.micBoost);
  },
  get micTransport() {
    return readDeviceText(STORAGE_KEYS.micTransport);
  },
  get systemEcho() {
    return readDeviceText(STORAGE_KEYS.systemEcho);
  },
  get nativeVoice() {
    return readDeviceText(HIDDEN_KEYS.nativeVoice);
  },
  get farTalkYield() {
    return readDeviceText(HIDDEN_KEYS.farTalkYield);
  },
  get boxEchoStep() {
    return readDeviceText(HIDDEN_KEYS.boxEchoStep);
  },
  get micSharesPlayback() {
    return readDeviceText(HIDDEN_KEYS.micSharesPlayback);
  },
  get ownGainAllowed() {
    return readOwnGainAllowed();
  },
  get personVolumes() {
    return readPersonVolumes();
  },
};

/** Calls `onChange` when another window changes the per-person volumes; returns the unsubscribe. */
export function followPersonVolumes(onChange: () => void): () => void {
  const listener = (event: StorageEvent) => {
    if (event.key === null || event.key === STORAGE_KEYS.participantVolumes) onChange();
  };
  window.addEventListener('storage', listener);
  return () => window.removeEventListener('storage', listener);
}
