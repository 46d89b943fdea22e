// What the box chain asks of a noise model running inside the microphone worker.

export const MODEL_FRAME = 480;

export interface WorkerEngine {
  readonly kind: 'rnnoise' | 'deepfilter';
  /** Takes any number of samples; returns only whole 480-sample frames, possibly none, in a fresh array. */
  process(samples: Float32Array): Float32Array;
  reset(): void;
  destroy(): void;
}

/** Collects input into model frames; the frame runner works in place on one frame. */
export class FrameCollector {
  private readonly pending = new Float32Array(MODEL_FRAME);
  private filled = 0;

  run(samples: Float32Array, frame: (buf: Float32Array) => void): Float32Array {
    const whole = Math.floor((this.filled + samples.length) / MODEL_FRAME);
    const out = new Float32Array(whole * MODEL_FRAME);
    let written = 0;
    for (let i = 0; i < samples.length; i += 1) {
      this.pending[this.filled] = samples[i];
      this.filled += 1;
      if (this.filled === MODEL_FRAME) {
        frame(this.pending);
        out.set(this.pending, written);
        written += MODEL_FRAME;
        this.filled = 0;
      }
    }
    return out;
  }

  drop(): void {
    this.filled = 0;
  }
}
