// The own automatic gain's memory: the gain learned per microphone, so each capture starts where the
// same microphone was last time, and the switches that decide whether the own gain runs at all.

import { AGC_MAX_GAIN_DB, AGC_MIN_GAIN_DB } from '../../../../df/agcCore';
import { engineMemories, settings } from '../engineSettings';
import { trackSettings } from './trackSettings';

const THROTTLE_MS = 5000;
const MAX_ENTRIES = 16;
const lastWrite = new Map<string, number>();

const clampGain = (db: number) => Math.min(AGC_MAX_GAIN_DB, Math.max(AGC_MIN_GAIN_DB, db));

interface CaptureIds {
  deviceId?: string;
  groupId?: string;
}

/** The device id and group id joined by "|"; none for a missing id or a bare "default"/"communications". */
export function agcMemoryKey(ids: CaptureIds | null | undefined): string | null {
  const deviceId = ids?.deviceId;
  const groupId = ids?.groupId || '';
  if (!deviceId) return null;
  if ((deviceId === 'default' || deviceId === 'communications') && !groupId) return null;
  return `${deviceId}|${groupId}`;
}

function readStore(): Record<string, number> {
  let parsed: unknown;
  try {
    parsed = JSON.parse(engineMemories.agcGain.read() ?? '{}');
  } catch {
    return {};
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
  const store: Record<string, number> = {};
  for (const [key, value] of Object.entries(parsed)) if (typeof value === 'number' && Number.isFinite(value)) store[key] = value;
  return store;
}

export function readAgcMemory(key: string | null): number | null {
  if (key === null) return null;
  const value = readStore()[key];
  return value === undefined ? null : clampGain(value);
}

/** Writes a learned gain; without `force` a key is written at most every 5 s. */
export function writeAgcMemory(key: string | null, db: number, now: number, force = false): boolean {
  if (key === null || !Number.isFinite(db)) return false;
  const last = lastWrite.get(key);
  if (!force && last !== undefined && now - last < THROTTLE_MS) return false;
  const store = readStore();
  delete store[key];
  store[key] = Math.round(clampGain(db) * 10) / 10;
  const keys = Object.keys(store);
  for (const old of keys.slice(0, Math.max(0, keys.length - MAX_ENTRIES))) delete store[old];
  if (!engineMemories.agcGain.write(JSON.stringify(store))) return false;
  lastWrite.set(key, now);
  return true;
}

export function ownAgcAllowed(): boolean {
  if (!settings.ownGainAllowed) return false;
  const supported = typeof navigator !== 'undefined' && navigator.mediaDevices?.getSupportedConstraints?.();
  return Boolean(supported && (supported as { autoGainControl?: boolean }).autoGainControl);
}

export function ownAgcWanted(): boolean {
  const setting = settings.autoGain;
  return ownAgcAllowed() && setting !== null && setting !== '0';
}

/** The own gain runs for a capture whose browser gain is off while the user wants automatic gain. */
export function ownAgcForTrack(track: MediaStreamTrack): boolean {
  return ownAgcWanted() && trackSettings(track)?.autoGainControl === false;
}
