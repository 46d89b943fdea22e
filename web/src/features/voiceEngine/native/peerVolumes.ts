// The volumes the user set for the people in the call, as the native start takes them: one pair a
// person (their audio leg and the volume), muted people first, at most 256.
import type { PeerVolume } from './startArgs';

const MAX_PAIRS = 256;

export function peerVolumeList(baseIdentities: Iterable<string>, volumeOf: (base: string) => number | undefined): PeerVolume[] {
  const pairs: PeerVolume[] = [];
  for (const base of new Set(baseIdentities)) {
    const volume = volumeOf(base);
    if (volume === undefined || volume === 1 || !Number.isFinite(volume)) continue;
    pairs.push([`${base}~a`, Math.min(2, Math.max(0, volume))]);
  }
  // A stable sort keeps the order of the others.
  return pairs.sort((a, b) => Number(a[1] !== 0) - Number(b[1] !== 0)).slice(0, MAX_PAIRS);
}
