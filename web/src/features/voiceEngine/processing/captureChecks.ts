// What the browser actually applied to a capture, compared with what the page asked for.

import { settings } from '../engineSettings';
import { trackSettings } from './trackSettings';

type EchoSetting = boolean | string | undefined;

export interface CaptureProfile {
  echoCancellation?: boolean;
  noiseSuppression?: boolean;
  autoGainControl?: boolean;
  voiceIsolation?: boolean;
}

/** true, "all" and "remote-only" cancel echo; false does not; anything else is unknown. */
export function echoOn(value: EchoSetting): boolean | undefined {
  if (value === true || value === 'all' || value === 'remote-only') return true;
  if (value === false) return false;
  return undefined;
}

const settingsOf = (track: MediaStreamTrack) => (trackSettings(track) ?? {}) as Record<string, unknown>;

export function captureMismatches(track: MediaStreamTrack, wanted: CaptureProfile): string[] {
  const settings = settingsOf(track);
  const out: string[] = [];
  for (const key of ['echoCancellation', 'noiseSuppression', 'autoGainControl', 'voiceIsolation'] as const) {
    const want = wanted[key];
    const actual = key === 'echoCancellation' ? echoOn(settings[key] as EchoSetting) : settings[key];
    if (want !== undefined && actual !== undefined && want !== actual) out.push(`${key}: хотели ${want}, стоит ${String(actual)}`);
  }
  return out;
}

export const captureDenoised = (track: MediaStreamTrack): boolean => settingsOf(track).noiseSuppression === true;

export function captureMatches(track: MediaStreamTrack, profile: CaptureProfile): boolean {
  const s = settingsOf(track);
  return (
    (profile.echoCancellation === undefined || echoOn(s.echoCancellation as EchoSetting) === profile.echoCancellation) &&
    (profile.noiseSuppression === undefined || s.noiseSuppression === profile.noiseSuppression) &&
    (profile.autoGainControl === undefined || s.autoGainControl === profile.autoGainControl)
  );
}

/** The microphone shares the playback context when the user asked for it. */
export const micSharesPlaybackContext = (): boolean => settings.micSharesPlayback === '1';
