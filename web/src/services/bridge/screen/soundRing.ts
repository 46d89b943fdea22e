// The playback ring of native screen sound: a bounded stereo ring primed before it plays,
// re-primed after a real gap, and read at a step within ±0.6 % that keeps its fill between one
// and two prefills, so the shell's clock and the audio context's never drift apart.
export interface RingCounters {
  принято: number;
  сброшено: number;
  недобрано: number;
  разгонов: number;
  занято: number;
  потолок: number;
}

const CHANNELS = 2;
const SMOOTHING_S = 0.5;
const STEP_LIMIT = 0.006;
const PHASE_RETURN = 1 / 256;
const PHASE_SNAP = 1e-9;

export class SoundRing {
  readonly capacity: number;
  readonly prefill: number;
  readonly counters: RingCounters;
  private readonly data: Float32Array;
  private read = 0;
  private stored = 0;
  private primed = false;
  private phase = 0;
  private estimate = 0;

  constructor(private readonly sampleRate: number) {
    this.capacity = Math.round((sampleRate * 250) / 1000);
    this.prefill = Math.round((sampleRate * 60) / 1000);
    this.data = new Float32Array(this.capacity * CHANNELS);
    this.counters = { принято: 0, сброшено: 0, недобрано: 0, разгонов: 0, занято: 0, потолок: this.capacity };
  }

  get isPrimed(): boolean {
    return this.primed;
  }

  /** Interleaved left/right samples; the oldest frames give way when the ring is full. */
  push(samples: Float32Array): void {
    const frames = Math.floor(samples.length / CHANNELS);
    for (let index = 0; index < frames; index += 1) {
      if (this.stored === this.capacity) {
        this.read = (this.read + 1) % this.capacity;
        this.stored -= 1;
        this.counters.сброшено += 1;
      }
      const at = ((this.read + this.stored) % this.capacity) * CHANNELS;
      this.data[at] = samples[index * CHANNELS];
      this.data[at + 1] = samples[index * CHANNELS + 1];
      this.stored += 1;
    }
    this.counters.принято += frames;
    this.counters.занято = this.stored;
  }

  reset(): void {
    this.read = 0;
    this.stored = 0;
    this.primed = false;
    this.phase = 0;
    this.counters.занято = 0;
  }

  /** The read step for the smoothed fill, exposed for tests. */
  step(): number {
    const { estimate, prefill } = this;
    const error = estimate < prefill ? estimate - prefill : estimate > 2 * prefill ? estimate - 2 * prefill : 0;
    if (error !== 0) return 1 + Math.min(STEP_LIMIT, Math.max(-STEP_LIMIT, error / (this.sampleRate * 3)));
    if (this.phase === 0) return 1;
    return this.phase <= 0.5 ? 1 - Math.min(PHASE_RETURN, this.phase) : 1 + Math.min(PHASE_RETURN, 1 - this.phase);
  }

  setEstimate(estimate: number): void {
    this.estimate = estimate;
  }

  /** Fills the output channels for one render block. */
  render(outputs: Float32Array[]): void {
    const n = outputs[0]?.length ?? 0;
    if (!this.primed) {
      if (this.stored < this.prefill) return silence(outputs);
      this.primed = true;
      this.estimate = this.stored;
    }
    if (this.stored === 0) {
      this.primed = false;
      this.counters.разгонов += 1;
      return silence(outputs);
    }
    this.estimate += (this.stored - this.phase - this.estimate) * (1 - Math.exp(-n / (this.sampleRate * SMOOTHING_S)));
    const step = this.step();
    const left = outputs[0];
    const right = outputs[1] ?? outputs[0];
    for (let index = 0; index < n; index += 1) {
      if (this.stored === 0) {
        left[index] = 0;
        right[index] = 0;
        this.counters.недобрано += 1;
        continue;
      }
      const at = this.read * CHANNELS;
      if (this.stored === 1) {
        left[index] = this.data[at];
        right[index] = this.data[at + 1];
        this.phase = 0;
        this.consume(1);
        continue;
      }
      const next = ((this.read + 1) % this.capacity) * CHANNELS;
      const p = this.phase;
      left[index] = p === 0 ? this.data[at] : this.data[at] + (this.data[next] - this.data[at]) * p;
      right[index] = p === 0 ? this.data[at + 1] : this.data[at + 1] + (this.data[next + 1] - this.data[at + 1]) * p;
      const advanced = p + step;
      const whole = Math.floor(advanced);
      const rest = advanced - whole;
      this.phase = rest < PHASE_SNAP ? 0 : rest;
      this.consume(Math.min(whole, this.stored));
    }
    for (let channel = 2; channel < outputs.length; channel += 1) outputs[channel].set(right);
    this.counters.занято = this.stored;
  }

  private consume(frames: number): void {
    this.read = (this.read + frames) % this.capacity;
    this.stored -= frames;
  }
}

function silence(outputs: Float32Array[]): void {
  for (const channel of outputs) channel.fill(0);
}
