// Tells from frame timestamps (microseconds) how many samples went missing before a frame, so the
// echo stage can keep a stream's positions true across dropped frames.

export class StampClock {
  private expected: number | null = null;
  private frames = 0;

  /** Samples missing before this frame; -1 for a step back of over four frames or a gap above `limit`. */
  gap(timestamp: number, frames: number, rate: number, limit: number): number {
    if (!Number.isFinite(timestamp) || !(rate > 0) || frames <= 0) return 0;
    const expected = this.expected;
    this.expected = timestamp + (frames * 1e6) / rate;
    this.frames += 1;
    if (expected === null || this.frames < 3) return 0;
    const missing = ((timestamp - expected) * rate) / 1e6;
    if (Math.abs(missing) <= frames / 2) return 0;
    if (missing < -4 * frames || missing > limit) return -1;
    return missing > 0 ? Math.round(missing) : 0;
  }

  reset(): void {
    this.expected = null;
    this.frames = 0;
  }
}
