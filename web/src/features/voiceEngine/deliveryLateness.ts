// How late each received microphone's audio arrives against its own RTP clock: the arrival time of
// the newest synchronisation source minus its RTP timestamp in milliseconds (48 kHz). A lateness
// that wanders by a quarter second means the stream is piling up somewhere; the call is then
// measured at once instead of waiting for the next poll.

const RING = 30;
const FRESH_MS = 1000;
const JUMP_MS = 60_000;
const SUSPECT_VALUES = 5;
const SUSPECT_SPAN_MS = 250;
const MEASURE_EVERY_MS = 10_000;
const RTP_TICKS_PER_MS = 48;

export interface SyncSource {
  timestamp: number;
  rtpTimestamp: number;
}

/** The newest source that arrived within the last second, or null. */
export function freshestSource(sources: readonly SyncSource[], now: number): SyncSource | null {
  let newest: SyncSource | null = null;
  for (const source of sources) if (Math.abs(now - source.timestamp) <= FRESH_MS && (!newest || source.timestamp > newest.timestamp)) newest = source;
  return newest;
}

export class LatenessWatch {
  private readonly rings = new Map<string, number[]>();
  private lastMeasureAt = -Infinity;

  /** Adds one receiver's newest source; answers whether the receiver is suspect. */
  observe(receiver: string, source: SyncSource | null): boolean {
    let ring = this.rings.get(receiver) ?? [];
    if (source) {
      const lateness = source.timestamp - source.rtpTimestamp / RTP_TICKS_PER_MS;
      const last = ring.at(-1);
      if (last !== undefined && Math.abs(lateness - last) > JUMP_MS) ring = [];
      ring = [...ring, lateness].slice(-RING);
      this.rings.set(receiver, ring);
    }
    return ring.length >= SUSPECT_VALUES && Math.max(...ring) - Math.min(...ring) >= SUSPECT_SPAN_MS;
  }

  /** Whether suspects call for a measurement now: at most one every 10 s. */
  shouldMeasure(suspect: boolean, now: number): boolean {
    if (!suspect || now - this.lastMeasureAt < MEASURE_EVERY_MS) return false;
    this.lastMeasureAt = now;
    return true;
  }

  keepOnly(receivers: ReadonlySet<string>): void {
    for (const key of this.rings.keys()) if (!receivers.has(key)) this.rings.delete(key);
  }
}
