// The microphone's last step before sending: lowers the gain smoothly around peaks instead of
// cutting them flat. A constant 47-sample delay carries the look-ahead across block boundaries, so
// the output never exceeds the ceiling and does not depend on how the stream is cut into blocks.

export const LIMITER_CEILING = 10 ** (-2 / 20);
export const LIMITER_SUBFRAME = 24;
export const LIMITER_DELAY = 2 * LIMITER_SUBFRAME - 1;
export const LIMITER_STOP = 'stop';
export const LIMITER_KNEE = LIMITER_CEILING * 10 ** (-0.75 / 20);

const DECAY = 0.9971259;
const LIMITER_START_DB = 0.25;
const RATIO = 5;
const POLY_A = -0.4;
const POLY_B = 0.4;
const POLY_C = -0.225;
// A subframe peak is capped so that infinity or garbage cannot poison the decay.
const MAX_LEVEL = 16;
const ROUNDING = 1e-9;
const RING = LIMITER_DELAY + 2 * LIMITER_SUBFRAME;

/** The gain for a linear envelope level; 1 up to the knee (and for NaN). */
export function limiterGain(level: number): number {
  if (!(level > LIMITER_KNEE)) return 1;
  const input = 20 * Math.log10(level / LIMITER_CEILING);
  const output =
    input < LIMITER_START_DB ? POLY_A * input * input + POLY_B * input + POLY_C : Math.min(0, (input - 1) / RATIO);
  return 10 ** ((output - input) / 20);
}

export class OutputLimiterCore {
  private current = new Float32Array(LIMITER_SUBFRAME);
  private previous = new Float32Array(LIMITER_SUBFRAME);
  private fill = 0;
  private peak = 0;
  private previousPeak = 0;
  private hasPrevious = false;
  private level = 0;
  private gainEnd = 1;
  private readonly ring = new Float32Array(RING);
  private head = 0;
  private length = LIMITER_DELAY;
  /** Samples clamped beyond the rounding tolerance; 0 by construction. */
  зажато = 0;
  /** The largest gain reduction seen, in dB. */
  наибольшееСнижениеДб = 0;

  /** In place: the output is the input delayed by 47 samples, limited. */
  process(buf: Float32Array): void {
    for (let i = 0; i < buf.length; i += 1) {
      const x = buf[i];
      this.current[this.fill] = x;
      this.fill += 1;
      const mag = Math.abs(x);
      // NaN fails the comparison and never enters the envelope.
      if (mag > this.peak) this.peak = mag < MAX_LEVEL ? mag : MAX_LEVEL;
      if (this.fill === LIMITER_SUBFRAME) this.closeSubframe();
      buf[i] = this.ring[this.head];
      this.head = this.head + 1 === RING ? 0 : this.head + 1;
      this.length -= 1;
    }
  }

  reset(): void {
    this.current.fill(0);
    this.previous.fill(0);
    this.fill = 0;
    this.peak = 0;
    this.previousPeak = 0;
    this.hasPrevious = false;
    this.level = 0;
    this.gainEnd = 1;
    this.ring.fill(0);
    this.head = 0;
    this.length = LIMITER_DELAY;
  }

  private closeSubframe(): void {
    const envelope = Math.max(this.previousPeak, this.peak);
    this.level = envelope > this.level ? envelope : envelope * (1 - DECAY) + this.level * DECAY;
    const g1 = limiterGain(this.level);
    if (this.hasPrevious) {
      const g0 = this.gainEnd;
      let write = (this.head + this.length) % RING;
      for (let j = 0; j < LIMITER_SUBFRAME; j += 1) {
        let y = this.previous[j] * (g0 + ((g1 - g0) * j) / LIMITER_SUBFRAME);
        if (y > LIMITER_CEILING) {
          if (y > LIMITER_CEILING + ROUNDING) this.зажато += 1;
          y = LIMITER_CEILING;
        } else if (y < -LIMITER_CEILING) {
          if (y < -LIMITER_CEILING - ROUNDING) this.зажато += 1;
          y = -LIMITER_CEILING;
        } else if (y !== y) {
          y = 0;
        }
        this.ring[write] = y;
        write = write + 1 === RING ? 0 : write + 1;
      }
      this.length += LIMITER_SUBFRAME;
    }
    this.gainEnd = g1;
    const reductionDb = -20 * Math.log10(g1);
    if (reductionDb > this.наибольшееСнижениеДб) this.наибольшееСнижениеДб = reductionDb;
    const swap = this.previous;
    this.previous = this.current;
    this.current = swap;
    this.previousPeak = this.peak;
    this.hasPrevious = true;
    this.peak = 0;
    this.fill = 0;
  }
}
