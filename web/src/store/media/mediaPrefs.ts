// The user's player preferences and volume as this device keeps them; a field that does not read
// as valid takes its default.
import { z } from 'zod';
import { readLocal, writeLocal } from '../core/localWrites';

export const PREFS_KEY = 'quorin_media_prefs_v1';
export const VOLUME_KEY = 'quoval_media_volume';

const field = <T extends z.ZodType>(schema: T, fallback: z.infer<T>) => schema.catch(fallback);

const prefsSchema = z.object({
  keepPlaying: field(z.boolean(), true),
  videoWindow: field(z.boolean(), true),
  panel: field(z.enum(['full', 'line', 'off']), 'full'),
  duck: field(z.enum(['call', 'speech', 'off']), 'call'),
  duckLevel: field(z.number().int().min(0).max(100), 30),
  corner: field(z.enum(['br', 'bl', 'tr', 'tl']), 'br'),
});
export type MediaPrefs = z.infer<typeof prefsSchema>;

const volumeSchema = z.object({ уровень: field(z.number().min(0).max(1), 1), тихо: field(z.boolean(), false) });
export type Volume = z.infer<typeof volumeSchema>;

const objectOr = (value: unknown) => (value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {});

export const readPrefs = (): MediaPrefs => prefsSchema.parse(objectOr(readLocal<unknown>(PREFS_KEY, {})));
export const readVolume = (): Volume => volumeSchema.parse(objectOr(readLocal<unknown>(VOLUME_KEY, {})));
export const savePrefs = (prefs: MediaPrefs) => writeLocal(PREFS_KEY, prefs);
export const saveVolume = (volume: Volume) => writeLocal(VOLUME_KEY, volume);
