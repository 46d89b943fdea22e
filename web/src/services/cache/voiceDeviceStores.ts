// Two device stores of the voice settings: per-person volumes and the guarded audio keys.
import { STORAGE_KEYS } from '../../shared/storageKeys';
const VOLUMES_KEY = STORAGE_KEYS.participantVolumes;
export const GUARDED_VOICE_KEYS = [
  STORAGE_KEYS.audioEc,
  STORAGE_KEYS.audioNs,
  STORAGE_KEYS.audioAgc,
  STORAGE_KEYS.audioRnnoise,
  STORAGE_KEYS.denoiseEngine,
  STORAGE_KEYS.denoiseDfChosen,
  STORAGE_KEYS.denoiseLast,
] as const;
type GuardedKey = (typeof GUARDED_VOICE_KEYS)[number];

let volumes: Record<string, number> | null = null;
const unconfirmed = new Map<string, string | null>();

if (typeof window !== 'undefined') {
  window.addEventListener('storage', (event) => {
    if (event.key === null || event.key === VOLUMES_KEY) volumes = null;
  });
}

export function readPersonVolumes(): Record<string, number> {
  if (volumes) return volumes;
  let parsed: unknown;
  try {
    parsed = JSON.parse(localStorage.getItem(VOLUMES_KEY) ?? 'null');
  } catch {
    parsed = null;
  }
  volumes = {};
  if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
    for (const [key, value] of Object.entries(parsed as Record<string, unknown>)) {
      if (typeof value === 'number' && Number.isFinite(value)) volumes[key] = value;
    }
  }
  return volumes;
}

export function writePersonVolume(key: string, volume: number): void {
  const current = readPersonVolumes();
  if (volume === 1) {
    if (!(key in current)) return;
    delete current[key];
  } else {
    if (current[key] === volume) return;
    current[key] = volume;
  }
  try {
    localStorage.setItem(VOLUMES_KEY, JSON.stringify(current));
  } catch {
    // Volumes then last for this page only.
  }
}

export function clearPersonVolumes(): void {
  volumes = null;
  try {
    localStorage.removeItem(VOLUMES_KEY);
  } catch {
    // An unusable storage holds nothing to clear.
  }
}

function guarded(key: string): key is GuardedKey {
  return (GUARDED_VOICE_KEYS as readonly string[]).includes(key);
}

export function readVoiceKey(key: string): string | null {
  if (!guarded(key)) return null;
  if (unconfirmed.has(key)) return unconfirmed.get(key) ?? null;
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Any device key as the page holds it: a guarded one as last set even when storage refused it. */
export function readDeviceText(key: string): string | null {
  if (guarded(key)) return readVoiceKey(key);
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeVoiceKey(key: string, value: string | null): boolean {
  if (!guarded(key) || (value !== null && value.length > 64)) return false;
  unconfirmed.set(key, value);
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    return false;
  }
  unconfirmed.delete(key);
  return true;
}

export function clearVoiceKeys(): void {
  for (const key of GUARDED_VOICE_KEYS) writeVoiceKey(key, null);
}
