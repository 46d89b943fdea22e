// The stored gate setting and the key under which a capture's gate calibration is remembered.

import { GATE_DEFAULT_DB, clampGateDb } from '../../../../df/gateThreshold';
import { settings } from '../engineSettings';
import { trackSettings } from './trackSettings';

export interface GateSetting {
  auto: boolean;
  thresholdDb: number;
}

/** A finite non-zero stored number is a manual threshold; anything else is Auto at -45. */
export function readGateSetting(): GateSetting {
  const text = settings.gateThreshold;
  const value = text === null || text.trim() === '' ? NaN : Number(text);
  if (Number.isFinite(value) && value !== 0) return { auto: false, thresholdDb: clampGateDb(value) };
  return { auto: true, thresholdDb: GATE_DEFAULT_DB };
}

const VALUE_KEYS = ['sampleRate', 'sampleSize', 'channelCount', 'echoCancellation', 'noiseSuppression', 'autoGainControl', 'voiceIsolation'] as const;
const PROCESSING_KEYS = ['echoCancellation', 'noiseSuppression', 'autoGainControl', 'voiceIsolation'] as const;

const anonymous = new WeakMap<object, number>();
let nextAnonymous = 1;

function constraintValue(c: unknown): unknown {
  if (c === undefined || c === null) return null;
  if (typeof c !== 'object') return c;
  const o = c as { exact?: unknown; ideal?: unknown; min?: unknown; max?: unknown };
  if (o.exact !== undefined) return o.exact;
  if (o.ideal !== undefined) return o.ideal;
  if (o.min !== undefined || o.max !== undefined) return [o.min ?? null, o.max ?? null];
  return null;
}

export function gateCalibrationKey(track: MediaStreamTrack, label: string): string | null {
  const settings = (trackSettings(track) ?? {}) as Record<string, unknown>;
  let constraints: Record<string, unknown>;
  try {
    constraints = track.getConstraints() as Record<string, unknown>;
  } catch {
    constraints = {};
  }
  const deviceId = typeof settings.deviceId === 'string' ? settings.deviceId : '';
  const groupId = typeof settings.groupId === 'string' && settings.groupId ? settings.groupId : null;
  if (!deviceId) return null;
  if ((deviceId === 'default' || deviceId === 'communications') && groupId === null) return null;
  const values = VALUE_KEYS.map((k) => (settings[k] !== undefined ? settings[k] : constraintValue(constraints[k])));
  let unique: number | null = null;
  if (PROCESSING_KEYS.some((k) => settings[k] === undefined)) {
    unique = anonymous.get(track) ?? nextAnonymous++;
    anonymous.set(track, unique);
  }
  return JSON.stringify(['gate-calibration-v2', label, deviceId, groupId, values, unique]);
}
