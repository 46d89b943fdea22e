// How the microphone test reads its level: the meter's zone and the silence of a microphone that
// sends nothing at all.

export type Zone = 'Тихо' | 'Слышно' | 'Перегруз';

export const METER_SCALE = 3.2;
const QUIET_BELOW = 0.12;
const LOUD_FROM = 0.85;
const HEARD_HOLD_MS = 700;
export const SILENT_AFTER_MS = 3000;

export const meterLevel = (rms: number): number => Math.min(1, rms * METER_SCALE);

/** The zone of a level; "Слышно" holds for 700 ms after the level last reached the quiet line. */
export function zoneOf(level: number, lastHeardAt: number | null, now: number): Zone {
  if (level >= LOUD_FROM) return 'Перегруз';
  if (level >= QUIET_BELOW) return 'Слышно';
  return lastHeardAt !== null && now - lastHeardAt < HEARD_HOLD_MS ? 'Слышно' : 'Тихо';
}

export const heard = (level: number): boolean => level >= QUIET_BELOW;

export function rmsOf(samples: Float32Array): number {
  let sum = 0;
  for (const sample of samples) sum += sample * sample;
  return samples.length > 0 ? Math.sqrt(sum / samples.length) : 0;
}

/** Every sample exactly at the midpoint: not even the noise of a live microphone. */
export const exactlySilent = (bytes: Uint8Array): boolean => bytes.every((value) => value === 128);

export const silentText = (name: string): string =>
  `От «${name}» не приходит ни звука — даже фонового шума. Так бывает, когда микрофон выключен в системе или доступ к нему закрыт в настройках конфиденциальности. Проверьте там и выберите нужный микрофон выше.`;
