// How long the background took per frame over the last 180 frames, as p50 and p95.

const KEPT = 180;

export type MaskQuality = 'precise' | 'light';

export interface MaskTimingsSnapshot {
  p50: number;
  p95: number;
  quality: MaskQuality;
}

/** The value at index min(n − 1, ceil(n·p) − 1) of the sorted values. */
export function percentile(sorted: readonly number[], p: number): number {
  const n = sorted.length;
  return sorted[Math.max(0, Math.min(n - 1, Math.ceil(n * p) - 1))]!;
}

export class MaskTimings {
  private frames: { totalMs: number; quality: MaskQuality }[] = [];

  add(totalMs: number, quality: MaskQuality): void {
    this.frames.push({ totalMs, quality });
    if (this.frames.length > KEPT) this.frames.shift();
  }

  clear(): void {
    this.frames = [];
  }

  snapshot(): MaskTimingsSnapshot | null {
    if (this.frames.length === 0) return null;
    const sorted = this.frames.map((frame) => frame.totalMs).sort((a, b) => a - b);
    return { p50: percentile(sorted, 0.5), p95: percentile(sorted, 0.95), quality: this.frames[this.frames.length - 1]!.quality };
  }
}
