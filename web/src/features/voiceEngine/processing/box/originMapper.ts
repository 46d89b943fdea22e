// Capture timestamps may come in the page's clock rather than the worker's: the first frames of a
// stream decide, and a stream judged to be in the page's clock is shifted by the two origins' gap.

const CONSIDERED_FRAMES = 8;
const AHEAD_US = 5_000;
const AGE_MIN_US = -5_000;
const AGE_MAX_US = 2_000_000;
const TOLERANCE_CAP_US = 50_000;

export class OriginMapper {
  private readonly gapUs: number;
  private readonly toleranceUs: number;
  private seen = 0;
  private mapped = false;
  private expected = 0;

  /** `gapUs`: the worker's time origin minus the page's, in microseconds. */
  constructor(gapUs: number, private readonly nowUs: () => number) {
    this.gapUs = Number.isFinite(gapUs) ? gapUs : 0;
    this.toleranceUs = Math.min(Math.abs(this.gapUs) / 2, TOLERANCE_CAP_US);
  }

  map(timestampUs: number, durationUs: number): number {
    if (this.seen < CONSIDERED_FRAMES) {
      if (this.seen === 0) {
        const now = this.nowUs();
        const age = now - (timestampUs - this.gapUs);
        this.mapped = this.gapUs !== 0 && timestampUs - now > AHEAD_US && age >= AGE_MIN_US && age <= AGE_MAX_US;
      } else if (this.mapped && Math.abs(timestampUs - this.expected) > this.toleranceUs) {
        this.mapped = false;
      }
      this.seen += 1;
    }
    this.expected = timestampUs + durationUs;
    return this.mapped ? Math.round(timestampUs - this.gapUs) : timestampUs;
  }
}
