// Decoded sounds by key, least recently used first out, within 24 MiB of samples.
export const CACHE_WEIGHT_MAX = 25_165_824;

export interface PreparedSound {
  buffer: AudioBuffer;
  /** The loudness normalisation gain. */
  gain: number;
}

const weightOf = ({ buffer }: PreparedSound) => buffer.length * buffer.numberOfChannels * 4;

export const soundKey = (frame: { s: string; f?: string; o?: number; l?: number }): string =>
  frame.f === undefined ? frame.s : `${frame.f}#${frame.o ?? 0}:${frame.l ?? ''}`;

export function createSoundCache(limit = CACHE_WEIGHT_MAX) {
  const entries = new Map<string, PreparedSound>();
  let weight = 0;
  return {
    get(key: string): PreparedSound | undefined {
      const entry = entries.get(key);
      if (!entry) return undefined;
      entries.delete(key);
      entries.set(key, entry);
      return entry;
    },
    put(key: string, sound: PreparedSound): void {
      const old = entries.get(key);
      if (old) {
        weight -= weightOf(old);
        entries.delete(key);
      }
      if (weightOf(sound) > limit) return;
      entries.set(key, sound);
      weight += weightOf(sound);
      for (const [oldest, entry] of entries) {
        if (weight <= limit) break;
        entries.delete(oldest);
        weight -= weightOf(entry);
      }
    },
    clear(): void {
      entries.clear();
      weight = 0;
    },
    weight: () => weight,
  };
}
