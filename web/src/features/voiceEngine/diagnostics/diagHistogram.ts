// A histogram of 128 counters on a logarithmic scale (four buckets per doubling), with count,
// minimum and maximum; negative and non-finite values are not counted.
const BUCKETS = 128;

export class DiagHistogram {
  private readonly counts = new Uint32Array(BUCKETS);
  count = 0;
  min = Infinity;
  max = -Infinity;

  add(value: number): void {
    if (!Number.isFinite(value) || value < 0) return;
    const bucket = value < 1 ? 0 : Math.min(BUCKETS - 1, 1 + Math.floor(Math.log2(value) * 4));
    this.counts[bucket]++;
    this.count++;
    this.min = Math.min(this.min, value);
    this.max = Math.max(this.max, value);
  }

  /** The q-quantile as the bucket's middle value, kept within what was seen; null when empty. */
  quantile(q: number): number | null {
    if (this.count === 0) return null;
    const wanted = Math.max(1, Math.ceil(q * this.count));
    let covered = 0;
    for (let bucket = 0; bucket < BUCKETS; bucket++) {
      covered += this.counts[bucket];
      if (covered < wanted) continue;
      const value = bucket === 0 ? 0 : 2 ** ((bucket - 1) / 4 + 1 / 8);
      return Math.min(this.max, Math.max(this.min, value));
    }
    return this.max;
  }
}

/** A finite value rounded and clamped to 0..max, else 0. */
export const clampCount = (value: unknown, max = 2147483647): number => (typeof value === 'number' && Number.isFinite(value) ? Math.min(max, Math.max(0, Math.round(value))) : 0);
